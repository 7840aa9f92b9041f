/*
 * Edits one food norm through the working table pracnorm, which the session's dataset shows.
 * chooseDescription copies the stored lines of a description and meal type from norma into it, the
 * line methods change it, and save replaces the stored norm from it in one transaction. Beside it
 * sit two templates. The plain one, in the session's template table, is copied in and out whole.
 * The shared _vzorzmen records for each line the article the stored norm had there, and later
 * swaps articles into a buffer that still matches. templateButtons and changeTemplateButton follow
 * these steps for the window.
 */
#include "norms/normeditor.h"

#include "app/session.h"
#include "db/claim.h"
#include "db/sqltext.h"
#include "norms/mealtypes.h"
#include "schema/schema.h"

namespace norms {

namespace {
const QString kCaption = QStringLiteral("Talírka");
const QString kChangeTemplate = QStringLiteral("_vzorzmen");
const QString kChangeTemplateLock = QStringLiteral("vzorzmen");
const QString kChangeTemplateBusy =
    QStringLiteral("Vzor změn právě ukládá jiná stanice. Zkuste to, prosím, za chvíli znovu.");
const QString kChangeTemplateGone =
    QStringLiteral("Vzor změn už neexistuje, jiná stanice ho mezitím odstranila. Uložte nový vzor změn.");

// POPIS holds 254 characters.
QString descriptionColumn(const QString& popis) {
    // Every lookup, store and comparison cuts the description the same way, so a long one still
    // finds what was stored.
    return popis.left(254);
}

bool tableExists(db::Connection& c, const QString& name) {
    return !c.query("show tables like " + sql::likeExactly(name)).isEmpty();
}

// A template is stored when its table holds lines; the table itself stays (schema::ensureTemplateTables).
bool templateStored(db::Connection& c, const QString& name) {
    // The table test runs first, so a missing table answers false and the select is never run
    // against it.
    return tableExists(c, name) && c.query("select 1 from " + name + " limit 1").rowCount() > 0;
}

QString scalarText(db::Connection& c, const QString& sql) {
    const auto rs = c.query(sql);
    // When there is no row, the result is an empty string.
    return rs.isEmpty() ? QString() : rs.at(0, 0).toString();
}
} // namespace

NormEditor::NormEditor(app::Session& s) : s_(s) {}

db::Dataset& NormEditor::buffer() {
    return s_.dm.pracnorm;
}

void NormEditor::open() {
    // The working table is shared by every step, so opening empties it and closes the dataset,
    // clearing the description, number and both flags.
    s_.conn().exec("delete from pracnorm");
    buffer().close();
    popis.clear();
    cnormy.clear();
    templateButtons = changeTemplateButton = false;
}

QStringList NormEditor::descriptions(const QString& type) const {
    return normDescriptions(s_.conn(), type);
}

QStringList normDescriptions(db::Connection& c, const QString& type) {
    const auto rs =
        c.query("select distinct POPIS from norma where TYPJID = " + sql::q(MealTypes::column(type)) + " order by POPIS");
    QStringList out;
    for (int r = 0; r < rs.rowCount(); ++r) out << rs.text(r, "POPIS");
    return out;
}

void NormEditor::reload() {
    auto& b = buffer();
    // An open dataset is refreshed to pick up statements run directly on the table; a closed one
    // is opened.
    if (b.isOpen())
        b.refresh();
    else
        b.open();
}

void NormEditor::chooseDescription(const QString& description) {
    popis = description;
    auto& c = s_.conn();
    c.exec("delete from pracnorm");
    // All stored lines of the description and meal type are copied, keys included. The first line
    // then gives the norm number, which is empty when nothing is stored.
    c.exec("insert into pracnorm select * from norma where popis = " + sql::q(descriptionColumn(popis)) +
           " and typjid = " + sql::q(MealTypes::column(typjid)));
    reload();
    buffer().first();
    cnormy = buffer().isEmpty() ? QString() : buffer().text("CNORMY");
    // Both template buttons become usable only once a stored norm has been chosen.
    templateButtons = changeTemplateButton = true;
}

void NormEditor::newLine(bool byButton) {
    // A new line starts with a blank article; save deletes every line still blank.
    s_.conn().exec("INSERT INTO pracnorm (JKPOV) VALUES (\"\")");
    reload();
    buffer().last();
    // A line added by button turns the change-template button off until a norm is chosen again.
    if (byButton) changeTemplateButton = false;
}

void NormEditor::deleteLine(bool byButton) {
    auto& b = buffer();
    // Does nothing when there is no current line.
    if (!b.isOpen() || b.isEmpty() || b.recNo() < 0) return;
    s_.conn().exec("delete from pracnorm where id = " + sql::num(b.value("id").toLongLong()));
    reload();
    if (byButton) changeTemplateButton = false;
}

void NormEditor::newNorm() {
    popis.clear();
    cnormy.clear();
    s_.conn().exec("delete from pracnorm");
    reload();
    templateButtons = changeTemplateButton = false;
}

bool NormEditor::anyZeroQuantity() {
    // Read afresh, so lines inserted since the last view are checked too.
    reload();
    const auto& b = buffer();
    for (int r = 0; r < b.rowCount(); ++r)
        if (b.decimalAt<core::Quantity>(r, "MNOZSTVI").isZero()) return true;
    return false;
}

bool NormEditor::save() {
    auto& p = s_.prompter();
    if (typjid.trimmed().isEmpty()) {
        p.tell(kCaption, "Není vybrán Typ jídla!", ui::Icon::Warning);
        return false;
    }
    if (popis.trimmed().isEmpty()) {
        p.tell(kCaption, "Není vybrán Popis jídla!", ui::Icon::Warning);
        return false;
    }
    // A norm without a number asks for one, and cancelling stops the save. At most 10 characters
    // of the answer are kept.
    if (cnormy.isEmpty()) {
        const auto number = p.input(kCaption, "Vložte číslo normy:", QString());
        if (!number) return false;
        cnormy = number->left(10);
    }
    auto& c = s_.conn();
    // Refused before the transaction, so pracnorm and norma are left untouched.
    if (anyZeroQuantity()) {
        p.tell(kCaption, "Surovina s množstvím NULA!", ui::Icon::Warning);
        return false;
    }
    {
        // The norm is replaced as a whole or not at all.
        db::Transaction t(c);
        c.exec("delete from pracnorm where JKPOV = \"\"");
        // Stored as it is looked up: a longer value would be cut here and never found again.
        c.exec("update pracnorm set POPIS = " + sql::q(descriptionColumn(popis)) +
               ", TYPJID = " + sql::q(MealTypes::column(typjid)) + ", CNORMY = " + sql::q(cnormy));
        c.exec("delete from norma where popis = " + sql::q(descriptionColumn(popis)) +
               " and typJID = " + sql::q(MealTypes::column(typjid)));
        // The columns are named one by one after an id of 0, so only these fields come from
        // pracnorm.
        c.exec("insert into norma select 0 as id, \nJKPOV, \nTYPJID, \nDATUM, \nTEXT, \nPOPIS, \nMNOZSTVI, \nMJ, "
               "\nCELKEM, \nPOCET, \nCNORMY\n from pracnorm");
        t.commit();
    }
    // The saved norm is read back, and then the editor is emptied for the next one: no
    // description, no number and an empty buffer.
    chooseDescription(popis);
    p.tell("Norma uložena", "Norma uložena", ui::Icon::Information);
    popis.clear();
    cnormy.clear();
    c.exec("delete from pracnorm");
    reload();
    templateButtons = changeTemplateButton = false;
    return true;
}

bool NormEditor::storeTemplate() {
    auto& p = s_.prompter();
    reload();
    if (buffer().isEmpty()) {
        p.tell(kCaption, "Prázdná norma!", ui::Icon::Warning);
        return false;
    }
    if (anyZeroQuantity()) {
        p.tell(kCaption, "Surovina s množstvím NULA!", ui::Icon::Warning);
        return false;
    }
    const QString t = s_.dm.vzorTabulka;
    auto& c = s_.conn();
    // Makes sure the template table exists before rows are written into it.
    schema::ensureTemplateTables(c, s_.dm.vzorTabulka);
    // Rows replaced in one transaction, not the table made anew: no schema change on an everyday
    // path (on a cluster it would stop every node). The lines keep their keys; "Vložit vzor" puts
    // them into an emptied buffer.
    db::Transaction tr(c);
    c.exec("delete from " + t);
    c.exec("insert into " + t + " select * from pracnorm");
    tr.commit();
    p.tell(kCaption, "Norma jako vzor uložena!", ui::Icon::Information);
    return true;
}

bool NormEditor::templateExists() const {
    return templateStored(s_.conn(), s_.dm.vzorTabulka);
}

void NormEditor::insertTemplate() {
    if (!templateExists()) return;
    auto& c = s_.conn();
    c.exec("delete from pracnorm");
    // The buffer is replaced, not added to; a missing or empty template leaves it as it was.
    c.exec("insert into pracnorm select * from " + s_.dm.vzorTabulka);
    reload();
}

bool NormEditor::changeTemplateExists() const {
    return templateStored(s_.conn(), kChangeTemplate);
}

bool NormEditor::storeChangeTemplate() {
    auto& c = s_.conn();
    auto& p = s_.prompter();
    // The template is one table for the whole database: two cooks storing at once would drop and
    // fill it over each other, and a cook applying it would read it half made.
    // A claim row, not a row lock: the statements that make the table end any transaction.
    db::Claim claim(c, kChangeTemplateLock);
    // When the claim is not taken by takeWaiting(30), the template is reported busy and nothing is
    // written.
    if (!claim.takeWaiting(30)) {
        p.tell(kCaption, kChangeTemplateBusy, ui::Icon::Warning);
        return false;
    }
    try {
        // The stored norm is read in id order before the transaction, so its lines can be paired
        // with the buffer's by position.
        const auto stored = c.query("select * from norma where popis = " + sql::q(descriptionColumn(popis)) +
                                    " and typjid = " + sql::q(MealTypes::column(typjid)) + " order by id");
        schema::ensureTemplateTables(c, s_.dm.vzorTabulka);
        db::Transaction tr(c);
        c.exec("delete from _vzorzmen");
        // The extra null fills puvod, the column _vzorzmen has beyond pracnorm's.
        c.exec("insert into _vzorzmen select p.*, null from pracnorm p");
        // Each template line remembers the article the stored norm had at its position.
        const auto rows = c.query("select id from _vzorzmen order by id");
        // Pairing stops at the shorter list: with 5 buffer lines and 4 stored ones, the fifth line
        // keeps a null puvod.
        for (int r = 0; r < rows.rowCount() && r < stored.rowCount(); ++r)
            c.exec("update _vzorzmen set puvod = " + sql::q(stored.text(r, "JKPOV").left(10)) +
                   " where id = " + sql::num(rows.value(r, "id").toLongLong()));
        tr.commit();
    } catch (const db::Error& e) {
        // A database error is shown with its text and reported as false, without the success
        // message.
        p.tell(kCaption, "Vzor změn se nepodařilo uložit:\n" + e.text(), ui::Icon::Stop);
        return false;
    }
    p.tell(kCaption, "Norma jako vzor změn uložena!", ui::Icon::Information);
    return true;
}

bool NormEditor::applyChangeTemplate() {
    auto& c = s_.conn();
    auto& p = s_.prompter();
    db::ResultSet tmpl;
    {
        // Read whole, not while another cook is making it anew.
        db::Claim claim(c, kChangeTemplateLock);
        if (!claim.takeWaiting(30)) {
            p.tell(kCaption, kChangeTemplateBusy, ui::Icon::Warning);
            return false;
        }
        // Another workstation may have removed it since the menu was shown.
        if (!templateStored(c, kChangeTemplate)) {
            p.tell(kCaption, kChangeTemplateGone, ui::Icon::Warning);
            return false;
        }
        // The whole template is copied while the claim is held. The claim ends at the closing
        // brace, before the buffer is compared.
        tmpl = c.query("select * from _vzorzmen order by id");
    }
    // A template without the puvod column cannot be matched against the buffer, so it is treated
    // as gone.
    if (tmpl.indexOf("puvod") < 0) {
        p.tell(kCaption, kChangeTemplateGone, ui::Icon::Warning);
        return false;
    }
    reload();
    const auto& b = buffer();
    // Applied only to a buffer shaped like the template: the same line count, and each line's
    // article equal to the puvod at its position. A template with puvod A, B, C against a buffer
    // A, X, C is refused at the second line.
    if (tmpl.rowCount() != b.rowCount()) {
        p.tell(kCaption, "Nelze! Nesouhlas počtu řádků v normě!", ui::Icon::Warning);
        return false;
    }
    for (int r = 0; r < b.rowCount(); ++r)
        if (b.valueAt(r, "JKPOV").toString() != tmpl.text(r, "puvod")) {
            p.tell(kCaption, "Nelze! Rozdíl proti vzoru změn!", ui::Icon::Warning);
            return false;
        }
    db::Transaction t(c);
    for (int r = 0; r < b.rowCount(); ++r) {
        // A line whose article already equals the template's is skipped. A changed line takes the
        // article, type, text, description and unit, but keeps its quantity.
        if (b.valueAt(r, "JKPOV").toString() == tmpl.text(r, "JKPOV")) continue;
        c.exec("update pracnorm \nset jkpov = " + sql::q(tmpl.text(r, "JKPOV")) + ",\ntypjid = " +
               sql::q(tmpl.text(r, "TYPJID")) + ",\ntext = " + sql::q(tmpl.text(r, "TEXT")) + ",\npopis = " +
               sql::q(tmpl.text(r, "POPIS")) + ",\nmj = " + sql::q(tmpl.text(r, "MJ")) + "\nwhere id = " +
               sql::num(b.valueAt(r, "id").toLongLong()));
    }
    t.commit();
    reload();
    p.tell(kCaption, "Rozdíly vloženy!", ui::Icon::Information);
    return true;
}

bool NormEditor::unsaved() const {
    auto& c = s_.conn();
    // Each table's lines become one text of article|quantity joined by ';' in id order, so any
    // change of article, quantity, order or count makes the two texts differ.
    const QString lines = "select group_concat(concat_ws('|', jkpov, mnozstvi) order by id separator ';') from ";
    // Blank new lines, with an empty article and zero quantity, are left out of the typed side.
    const QString typed = scalarText(c, lines + "pracnorm where jkpov <> \"\" or mnozstvi <> 0");
    const QString stored =
        scalarText(c, lines + "norma where popis = " + sql::q(descriptionColumn(popis)) + " and typjid = " + sql::q(MealTypes::column(typjid)));
    return typed != stored;
}

} // namespace norms
