#pragma once

#include <QString>
#include <QStringList>

namespace app {
class Session;
}
namespace db {
class Dataset;
}

namespace db {
class Connection;
}

namespace norms {

// The descriptions of the norms of a meal type, in order.
QStringList normDescriptions(db::Connection& c, const QString& type);

// What the norm editor "Založení" does to data: the norm buffer pracnorm, loading a norm by its
// meal type and description, lines, saving the whole norm back into norma (one transaction), and
// the plain and the change template. Widget-free; the window shows the buffer and the state.
class NormEditor {
public:
    explicit NormEditor(app::Session& s);

    QString typjid;      // "Typ jídla:"
    QString popis;       // "Popis jídla:"
    QString cnormy;      // the loaded norm's number, "" for a new norm
    bool templateButtons = false;       // "jako vzor" enabled
    bool changeTemplateButton = false;  // "jako vzor změn" enabled

    db::Dataset& buffer();
    // Opening: the buffer emptied.
    void open();
    // The descriptions of a meal type, for "Popis jídla:".
    QStringList descriptions(const QString& type) const;
    // Choosing or typing a description: the norm of the type and description into the buffer.
    void chooseDescription(const QString& description);
    // "nová řádka" / "Nová řádka": a blank line at the end; the button also disables the change
    // template (its lines are paired by position).
    void newLine(bool byButton);
    // "smazat řádek" / "Smazat řádku".
    void deleteLine(bool byButton);
    // "nová norma".
    void newNorm();
    // "Uložit/Opravit"; false when refused (the user has been told).
    bool save();
    // "jako vzor" / "Vložit vzor!" and whether a template of this workstation exists.
    bool storeTemplate();
    void insertTemplate();
    bool templateExists() const;
    // "jako vzor změn" / "Vložit vzor změn!" and whether the shared change template exists.
    bool storeChangeTemplate();
    bool applyChangeTemplate();
    bool changeTemplateExists() const;
    // The buffer holds lines that differ from the stored norm of the type and description (blank
    // lines left aside).
    bool unsaved() const;

private:
    void reload();
    bool anyZeroQuantity();
    app::Session& s_;
};

} // namespace norms
