// "Práce se skl.kartami", Tfskarta: the window over cards::CardBrowser and the card prints.
#pragma once

#include "cards/browsersettings.h"
#include "cards/cardbrowser.h"
#include "db/datasetmodel.h"

#include <QDialog>
#include <memory>

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QWidget;

namespace app {
class Session;
}
namespace reporting {
class Document;
}
namespace ui {
class DataGrid;
}

namespace cards {

// "Práce se skl.kartami": the price list, the cards of the selected article and the movements of
// the selected card. Callers set the mode and the positioning (BrowserSettings) before showing it.
class Tfskarta : public QDialog, public BrowserSettings {
    Q_OBJECT
public:
    explicit Tfskarta(app::Session& s, QWidget* parent = nullptr);
    ~Tfskarta() override;

    CardBrowser& browser() { return browser_; }

    // Grids: "Zboží", "Karty", "Pohyby".
    ui::DataGrid* DBGrid2 = nullptr;
    ui::DataGrid* DBGrid1 = nullptr;
    ui::DataGrid* DBGrid3 = nullptr;
    QPushButton* Button1 = nullptr;   // "Zavřít"
    QPushButton* Button2 = nullptr;   // "nové zboží"
    QPushButton* Button3 = nullptr;   // "nová karta"
    QPushButton* Button4 = nullptr;   // "převzít"
    QPushButton* Button5 = nullptr;   // "tisk karty - podrobný"
    QPushButton* Button6 = nullptr;   // "tisk karty - po dnech"
    QToolButton* SpeedButton1 = nullptr;   // enlarges the price list
    QMenu* PopupMenu1 = nullptr;      // context menu of the price list

    static constexpr int normalPriceListHeight = 151;
    static constexpr int tallPriceListHeight = 586;
    // The price list over the card and movement grids, or back.
    void setEnlarged(bool on);

    // The commands, as the buttons run them.
    void noveZbozi();
    void novaKarta();
    void opravaUdaju();
    void prevzit();
    void tiskPodrobny();
    void tiskPoDnech();
    // "Hledat" over the price list, in the named column, with what the user began to type.
    void hledatVCeniku(const QString& field, const QString& typed = {});

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int r) override;

private:
    void build();
    void FormShow();
    void applyMode();
    // A card print needs a card; without one the user is told so.
    bool cardChosen();
    void showCardPrint(std::shared_ptr<reporting::Document> doc);
    void afterListsReopened();
    QString layoutPath(const QString& file) const;

    app::Session& s_;
    CardBrowser browser_;
    db::DatasetModel cenikModel_;
    db::DatasetModel kartaModel_;
    db::DatasetModel vseModel_;
    QWidget* lowerPart_ = nullptr;
    bool enlarged_ = false;
    bool layoutsLoaded_ = false;
    bool shown_ = false;
};

} // namespace cards
