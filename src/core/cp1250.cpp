/*
 * Converts text between QString and the cp1250 and cp852 code pages through iconv, and tells which
 * characters cp1250 can hold. Encoding goes through convert. Decoding uses a 256-entry table per
 * code page, built once on first use by passing each byte through convert. inCp1250 derives a flag
 * for every UTF-16 value from the cp1250 table. storableCp1250, unstorableCp1250 and
 * unstorableMessage build on that flag in turn: they replace what can be replaced, list what still
 * cannot be stored and word the message to the user.
 */
#include "core/cp1250.h"

#include <QStringDecoder>
#include <QStringList>
#include <array>
#include <vector>
#include <cerrno>
#include <iconv.h>

namespace core {

namespace {

// Opens a converter on each call; when iconv cannot open this pair of encodings, the input bytes
// come back unchanged.
QByteArray convert(const char* to, const char* from, const QByteArray& in) {
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) return in;
    QByteArray out;
    // Reserves four output bytes per input byte plus 16; for example, 10 input bytes reserve 56.
    out.resize(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = size_t(in.size());
    char* dst = out.data();
    size_t dstLeft = size_t(out.size());
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == size_t(-1)) {
            if (errno == EILSEQ || errno == EINVAL) {
                // Not representable: one "?" for the offending character.
                *dst++ = '?';
                --dstLeft;
                // Skip one UTF-8 sequence (or one byte for single-byte input).
                unsigned char c = static_cast<unsigned char>(*src);
                size_t skip = 1;
                // For UTF-8 input the lead byte gives the length of the sequence to skip: 0xC0 and
                // above means two bytes, 0xE0 three and 0xF0 four. A continuation byte, or any
                // byte of other input, skips one.
                if (std::string_view(from) == "UTF-8") {
                    if (c >= 0xF0) skip = 4;
                    else if (c >= 0xE0) skip = 3;
                    else if (c >= 0xC0) skip = 2;
                }
                // A sequence cut short at the end of the input never skips past its last byte.
                skip = std::min(skip, srcLeft);
                src += skip;
                srcLeft -= skip;
            } else {
                // Any other error, such as a full output buffer, ends the loop with what has been
                // converted so far.
                break;
            }
        }
    }
    iconv_close(cd);
    // Shrinks the buffer to the bytes actually written: its size less what is left.
    out.resize(out.size() - qsizetype(dstLeft));
    return out;
}

} // namespace

QByteArray toCp1250(const QString& text) { return toCodePage(text, "CP1250"); }

QByteArray toCodePage(const QString& text, const char* codePage) { return convert(codePage, "UTF-8", text.toUtf8()); }

QString fromCp1250(const QByteArray& bytes) { return fromCp1250(bytes.constData(), bytes.size()); }

namespace {

using ByteTable = std::array<char16_t, 256>;

// A single-byte code page is a table of its 256 values, made once through iconv, so that a cell
// becomes text without opening a converter for every cell of a large result.
ByteTable byteTable(const char* codePage) {
    ByteTable t{};
    for (int b = 0; b < 256; ++b) {
        // Each byte is decoded alone; anything that does not come back as exactly one UTF-16 unit
        // becomes "?".
        const QString c = QString::fromUtf8(convert("UTF-8", codePage, QByteArray(1, char(b))));
        t[size_t(b)] = c.size() == 1 ? char16_t(c[0].unicode()) : u'?';
    }
    return t;
}

QString decodeBytes(const ByteTable& table, const char* bytes, qsizetype size) {
    // One UTF-16 unit per byte, so the result always has size characters; the cast to unsigned
    // char makes bytes above 0x7F index 128 to 255.
    QString out(size, Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < size; ++i) d[i] = QChar(table[static_cast<unsigned char>(bytes[i])]);
    return out;
}

} // namespace

const ByteTable& cp1250Table() {
    // Built on the first call, then shared by fromCp1250 and inCp1250.
    static const ByteTable table = byteTable("CP1250");
    return table;
}

QString fromCp1250(const char* bytes, qsizetype size) {
    return decodeBytes(cp1250Table(), bytes, size);
}

bool inCp1250(QChar c) {
    // The characters of the code page, looked up by their UTF-16 value.
    static const std::vector<bool> held = [] {
        // One flag for each of the 65536 UTF-16 values, so a lookup is a single index; surrogate
        // halves are never set.
        std::vector<bool> v(0x10000, false);
        for (int b = 0; b < 256; ++b) {
            const char16_t u = cp1250Table()[size_t(b)];
            // Bytes the code page leaves undefined come back as "?".
            if (u != u'?' || b == '?') v[u] = true;
        }
        return v;
    }();
    return held[c.unicode()];
}

namespace {

// Characters that cp1250 lacks and that stand for one it has.
QString equalInCp1250(char32_t c) {
    switch (c) {
    case 0x2010: case 0x2011: case 0x2012: case 0x2043: case 0x2212: case 0xFE63: case 0xFF0D:
        return QStringLiteral("-");
    case 0x2015: return QString(QChar(0x2014));                       // horizontal bar: em dash
    case 0x2000: case 0x2001: case 0x2002: case 0x2003: case 0x2004: case 0x2005: case 0x2006:
    case 0x2008: case 0x2009: case 0x200A: case 0x205F: case 0x3000:
        return QStringLiteral(" ");
    case 0x2007: case 0x202F: return QString(QChar(0x00A0));          // figure, narrow no-break space
    case 0x200B: case 0x200C: case 0x200D: case 0x2060: case 0xFEFF: return {}; // invisible
    case 0x2032: case 0x02B9: case 0x02BC: case 0x2035: return QStringLiteral("'");
    case 0x2033: case 0x02BA: case 0x2036: return QStringLiteral("\"");
    case 0x201B: return QString(QChar(0x2018));
    case 0x201F: return QString(QChar(0x201C));
    case 0x2024: return QStringLiteral(".");
    case 0x2044: case 0x2215: return QStringLiteral("/");
    case 0x2027: case 0x2219: case 0x22C5: return QString(QChar(0x00B7)); // middle dots
    default: return QString(QChar(0xFFFF));                              // none
    }
}

bool allInCp1250(const QString& text) {
    for (const QChar c : text)
        if (!inCp1250(c)) return false;
    return true;
}

} // namespace

QString storableCp1250(const QString& text) {
    // Text that is already storable comes back as it is, without normalization.
    if (allInCp1250(text)) return text;
    // NFC first joins a base letter and its combining mark into one precomposed character, which
    // cp1250 may hold when it lacks the mark alone.
    const QString composed = text.normalized(QString::NormalizationForm_C);
    QString out;
    out.reserve(composed.size());
    for (qsizetype i = 0; i < composed.size(); ++i) {
        const QChar c = composed[i];
        if (inCp1250(c)) {
            out += c;
            continue;
        }
        char32_t code = c.unicode();
        qsizetype len = 1;
        // A surrogate pair is read as one code point, so an emoji is copied through whole rather
        // than split.
        if (c.isHighSurrogate() && i + 1 < composed.size() && composed[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, composed[i + 1]);
            len = 2;
        }
        // Code points above the basic plane have no equal and are kept. The 0xFFFF result marks
        // "no equal", while an empty equal drops the character.
        const QString equal = code < 0x10000 ? equalInCp1250(code) : QString(QChar(0xFFFF));
        if (equal == QString(QChar(0xFFFF)))
            out += composed.mid(i, len);
        else
            out += equal;
        // Steps over the second unit of a pair; the loop's ++i steps over the first.
        i += len - 1;
    }
    return out;
}

QStringList unstorableCp1250(const QString& text) {
    QStringList out;
    if (allInCp1250(text)) return out;
    // The replacements run first, so only characters without an equal are reported, each once, in
    // order of first appearance.
    const QString t = storableCp1250(text);
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (inCp1250(t[i])) continue;
        qsizetype len = 1;
        if (t[i].isHighSurrogate() && i + 1 < t.size() && t[i + 1].isLowSurrogate()) len = 2;
        const QString ch = t.mid(i, len);
        if (!out.contains(ch)) out << ch;
        i += len - 1;
    }
    return out;
}

QString unstorableMessage(const QStringList& characters) {
    QStringList shown;
    for (const QString& c : characters) {
        // An entry of two units is a surrogate pair and is decoded to its code point.
        const char32_t code = c.size() == 2 ? QChar::surrogateToUcs4(c[0], c[1]) : char32_t(c[0].unicode());
        // Invisible and control characters are named by their code.
        const bool visible = c.size() == 2 || (c[0].isPrint() && !c[0].isSpace());
        // The code is upper case with at least four hex digits; for example, code 0x85 is shown as
        // "U+0085".
        shown << (visible ? c : "U+" + QString("%1").arg(uint(code), 4, 16, QChar('0')).toUpper());
    }
    // One character gets the singular wording; more get the plural, with the characters separated
    // by blanks.
    if (shown.size() == 1)
        return "Znak " + shown.front() + " nelze uložit, databáze ho neumí zapsat. Nahraďte ho, prosím, jiným znakem.";
    return "Znaky " + shown.join(' ') + " nelze uložit, databáze je neumí zapsat. Nahraďte je, prosím, jinými znaky.";
}

QString fromCp852(const char* bytes, qsizetype size) {
    // A table of its own, built on the first cp852 read.
    static const ByteTable table = byteTable("CP852");
    return decodeBytes(table, bytes, size);
}

QString decodeLegacyText(const QByteArray& bytes) {
    // A stateless decoder, so hasError concerns these bytes alone; a single invalid sequence sends
    // the whole buffer through cp1250 instead.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = utf8.decode(bytes);
    if (!utf8.hasError()) return s;
    return fromCp1250(bytes);
}

QString stripCp1250Diacritics(const QString& text) {
    // The accented letters of cp1250 and their base letters.
    static const QString from = QString::fromUtf8(
        "ŠŚŤŽŹšśťžźŁĄŞŻłąşżĽľŔÁÂĂÄĹĆÇČÉĘËĚÍÎĎĐŃŇÓÔŐÖŘŮÚŰÜÝŢŕáâăäĺćçčéęëěíîďđńňóôőöřůúűüýţ");
    static const QString to = QString::fromUtf8(
        "SSTZZsstzzLASZlaszLlRAAAALCCCEEEEIIDDNNOOOORUUUUYTraaaalccceeeeiiddnnooooruuuuyt");
    QString out = text;
    // The two strings pair up by position, so from[k] becomes to[k]; any character not in from is
    // copied unchanged.
    for (qsizetype i = 0; i < out.size(); ++i) {
        const qsizetype k = from.indexOf(out[i]);
        if (k >= 0) out[i] = to[k];
    }
    return out;
}

} // namespace core
