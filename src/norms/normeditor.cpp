#include "norms/normeditor.h"

#include "app/session.h"
#include "db/sqltext.h"

namespace norms {

namespace {
const QString kCaption = QStringLiteral("Talírka");
} // namespace

NormEditor::NormEditor(app::Session& s) : s_(s) {}

db::Dataset& NormEditor::buffer() {
    return s_.dm.pracnorm;
}

void NormEditor::open() {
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
    const auto rs = c.query("select distinct POPIS from norma where TYPJID = " + sql::q(type) + " order by POPIS");
    QStringList out;
    for (int r = 0; r < rs.rowCount(); ++r) out << rs.text(r, "POPIS");
    return out;
}

void NormEditor::reload() {
    auto& b = buffer();
    if (b.isOpen())
        b.refresh();
    else
        b.open();
}

void NormEditor::chooseDescription(const QString& description) {
    popis = description;
    auto& c = s_.conn();
    c.exec("delete from pracnorm");
    c.exec("insert into pracnorm select * from norma where popis = " + sql::q(popis) + " and typjid = " + sql::q(typjid));
    reload();
    buffer().first();
    cnormy = buffer().isEmpty() ? QString() : buffer().text("CNORMY");
    templateButtons = changeTemplateButton = true;
}

void NormEditor::newLine(bool byButton) {
    s_.conn().exec("INSERT INTO pracnorm (JKPOV) VALUES (\"\")");
    reload();
    buffer().last();
    if (byButton) changeTemplateButton = false;
}

void NormEditor::deleteLine(bool byButton) {
    auto& b = buffer();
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
    reload();
    const auto& b = buffer();
    for (int r = 0; r < b.rowCount(); ++r)
        if (b.valueAt(r, "MNOZSTVI").toDouble() == 0) return true;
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
    if (cnormy.isEmpty()) {
        const auto number = p.input(kCaption, "Vložte číslo normy:", QString());
        if (!number) return false;
        cnormy = number->left(10);
    }
    auto& c = s_.conn();
    if (anyZeroQuantity()) {
        p.tell(kCaption, "Surovina s množstvím NULA!", ui::Icon::Warning);
        return false;
    }
    {
        // The norm is replaced as a whole or not at all.
        db::Transaction t(c);
        c.exec("delete from pracnorm where JKPOV = \"\"");
        c.exec("update pracnorm set POPIS = " + sql::q(popis.left(254)) + ", TYPJID = " + sql::q(typjid.left(50)) +
               ", CNORMY = " + sql::q(cnormy));
        c.exec("delete from norma where popis = " + sql::q(popis) + " and typJID = " + sql::q(typjid));
        c.exec("insert into norma select 0 as id, \nJKPOV, \nTYPJID, \nDATUM, \nTEXT, \nPOPIS, \nMNOZSTVI, \nMJ, "
               "\nCELKEM, \nPOCET, \nCNORMY\n from pracnorm");
        t.commit();
    }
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
    c.exec("drop table if exists " + t);
    // With the buffer's primary key: a cluster replicates no change of a table without one. The
    // lines keep their keys; "Vložit vzor" puts them into an emptied buffer.
    c.exec("create table " + t + " like pracnorm");
    c.exec("insert into " + t + " select * from pracnorm");
    p.tell(kCaption, "Norma jako vzor uložena!", ui::Icon::Information);
    return true;
}

bool NormEditor::templateExists() const {
    return !s_.conn().query("show tables like " + sql::q(s_.dm.vzorTabulka)).isEmpty();
}

void NormEditor::insertTemplate() {
    if (!templateExists()) return;
    auto& c = s_.conn();
    c.exec("delete from pracnorm");
    c.exec("insert into pracnorm select * from " + s_.dm.vzorTabulka);
    reload();
}

bool NormEditor::changeTemplateExists() const {
    return !s_.conn().query("show tables like \"_vzorzmen\"").isEmpty();
}

bool NormEditor::storeChangeTemplate() {
    auto& c = s_.conn();
    const auto stored =
        c.query("select * from norma where popis = " + sql::q(popis) + " and typjid = " + sql::q(typjid) + " order by id");
    c.exec("drop table if exists _vzorzmen");
    c.exec("create table _vzorzmen like pracnorm");
    c.exec("insert into _vzorzmen select * from pracnorm");
    c.exec("alter table _vzorzmen\nadd puvod varchar(10)");
    // Each template line remembers the article the stored norm had at its position.
    const auto rows = c.query("select id from _vzorzmen order by id");
    for (int r = 0; r < rows.rowCount() && r < stored.rowCount(); ++r)
        c.exec("update _vzorzmen set puvod = " + sql::q(stored.text(r, "JKPOV").left(10)) +
               " where id = " + sql::num(rows.value(r, "id").toLongLong()));
    s_.prompter().tell(kCaption, "Norma jako vzor změn uložena!", ui::Icon::Information);
    return true;
}

bool NormEditor::applyChangeTemplate() {
    auto& c = s_.conn();
    auto& p = s_.prompter();
    const auto tmpl = c.query("select * from _vzorzmen order by id");
    reload();
    const auto& b = buffer();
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

} // namespace norms
