#include "support/testdatabase.h"

#include "core/cp1250.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace testing_support;

namespace {

// Holds non-ASCII letters so its UTF-8 and CP1250 bytes differ, and the test looks for both.
const QString kPassword = QStringLiteral("Tajné-heslo 7");

// The pretend server of fakemysql.py: it never offers TLS and keeps every byte a client sent.
struct FakeServer {
    QTemporaryDir dir;
    QProcess process;
    int port = 0;
    explicit FakeServer(const char* mode) {
        // Falls back to whatever python3 PATH finds when the usual absolute path is missing.
        const QString python = QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
        process.start(python, {QT_TESTCASE_SOURCEDIR "/fakemysql.py", mode, dir.path()});
        // The script's first output line is its port; if nothing arrives within 10 seconds the
        // port stays 0 and the test fails at once.
        if (process.waitForReadyRead(10000)) port = process.readLine().trimmed().toInt();
        if (!port) ADD_FAILURE() << "the pretend server did not start: " << process.readAllStandardError().toStdString();
    }
    ~FakeServer() {
        // This runs before the members are destroyed, so the process is gone before the
        // QTemporaryDir member removes the folder it writes to.
        process.kill();
        process.waitForFinished();
    }
    db::ConnectionParams params(db::Tls tls) const {
        db::ConnectionParams p;
        p.host = "127.0.0.1";
        p.port = port;
        p.user = "kuchyne";
        p.password = kPassword;
        p.database = "talirka";
        p.connectTimeout = 5;
        p.readTimeout = p.writeTimeout = 5;
        p.tls = tls;
        return p;
    }
    QByteArray received() const {
        QByteArray all;
        // The files are joined in the order entryList returns them; with no files the result is
        // empty.
        for (const QString& f : QDir(dir.path()).entryList({"client-*.bin"}, QDir::Files)) {
            QFile in(dir.filePath(f));
            in.open(QIODevice::ReadOnly);
            all += in.readAll();
        }
        return all;
    }
};

QString refusal(const db::ConnectionParams& p) {
    db::Connection c;
    try {
        c.open(p);
    } catch (const db::Error& e) {
        // An error that leaves the connection open gets its own string, so no expected refusal
        // text can match it.
        if (c.isOpen()) return "open after the error";
        return e.text();
    }
    return "connected";
}

} // namespace

// Someone in the server's place asks for the password in clear: the program refuses and the
// password (in any encoding) never leaves, whatever the TLS setting.
TEST(SignIn, ClearTextPasswordRequestIsRefusedAndNothingOfThePasswordIsSent) {
    FakeServer server("clear");
    // Even Preferred, which accepts an unencrypted server, must refuse a clear-text password
    // request.
    for (const db::Tls tls : {db::Tls::Preferred, db::Tls::Required}) {
        SCOPED_TRACE(int(tls));
        EXPECT_EQ(refusal(server.params(tls)), db::Connection::kClearTextRefused);
    }
    const QByteArray sent = server.received();
    EXPECT_FALSE(sent.isEmpty()) << "the client never answered the greeting";
    EXPECT_FALSE(sent.contains(kPassword.toUtf8()));
    EXPECT_FALSE(sent.contains(core::toCp1250(kPassword)));
    // The ASCII part of the password is checked on its own, to catch any encoding that keeps those
    // bytes.
    EXPECT_FALSE(sent.contains("heslo"));
}

// A server without TLS: "ne" signs in, "ano" and "overit" refuse with a plain reason.
TEST(SignIn, RequiredEncryptionRefusesAServerThatDoesNotOfferIt) {
    FakeServer server("ok");
    EXPECT_EQ(refusal(server.params(db::Tls::Preferred)), "connected");
    EXPECT_EQ(refusal(server.params(db::Tls::Required)), db::Connection::kTlsNotOffered);
    // For Verified only the start must match, so its message may add more after the shared reason.
    EXPECT_TRUE(refusal(server.params(db::Tls::Verified)).startsWith(db::Connection::kTlsNotOffered));
}

struct TlsCase {
    const char* name;
    db::Tls tls;
    bool withCa;           // SSLCA names the test server's authority
    // When not empty, the start of the error text open() must throw.
    const char* refused;   // empty: connects encrypted
};
void PrintTo(const TlsCase& c, std::ostream* os) { *os << c.name; }

class TlsSettings : public ::testing::TestWithParam<TlsCase> {};

// The test server offers TLS (and refuses unencrypted TCP): every setting encrypts; verifying
// needs its authority, the system's store does not know it.
TEST_P(TlsSettings, OverTcpTheSessionIsEncryptedOrRefusedPlainly) {
    const auto& c = GetParam();
    TestDatabase db;
    auto p = db.params();
    // Clearing the socket makes the connection go over TCP, where the test server offers TLS.
    p.socket.clear();
    p.tls = c.tls;
    if (c.withCa) p.tlsCa = qEnvironmentVariable("TALIRKA_TEST_TLS_CA");
    db::Connection conn;
    if (*c.refused) {
        try {
            conn.open(p);
            ADD_FAILURE() << "connected";
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.text().startsWith(QString::fromUtf8(c.refused))) << e.text().toStdString();
        }
        return;
    }
    ASSERT_NO_THROW(conn.open(p));
    EXPECT_TRUE(conn.encrypted());
    // A non-empty Ssl_cipher confirms encryption from the server's side as well.
    EXPECT_NE(conn.query("show session status like 'Ssl_cipher'").text(0, "Value"), "");
}

INSTANTIATE_TEST_SUITE_P(
    Settings, TlsSettings,
    ::testing::Values(TlsCase{"ne", db::Tls::Preferred, false, ""}, TlsCase{"ano", db::Tls::Required, false, ""},
                      TlsCase{"overitWithItsAuthority", db::Tls::Verified, true, ""},
                      TlsCase{"overitAgainstTheSystemStore", db::Tls::Verified, false,
                              "Certifikát serveru se nepodařilo ověřit (SSL=overit)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SignIn, SslSettingValues) {
    const struct {
        const char* value;
        db::Tls tls;
    } cases[] = {{"", db::Tls::Preferred},      {"ne", db::Tls::Preferred},   {"NE", db::Tls::Preferred},
                 {"ano", db::Tls::Required},    {" Ano ", db::Tls::Required}, {"overit", db::Tls::Verified},
                 {"ověřit", db::Tls::Verified}, {"neco", db::Tls::Required}};
    // Empty text and "ne" in any case give Preferred, and surrounding spaces are ignored. "ověřit"
    // with accents gives Verified like "overit", while an unknown value such as "neco" gives
    // Required, not Preferred.
    for (const auto& c : cases) EXPECT_EQ(db::tlsSetting(QString::fromUtf8(c.value)), c.tls) << c.value;
}
