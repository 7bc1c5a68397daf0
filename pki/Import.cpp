#include "pki/Import.h"

#include "common/Exception.h"
#include "pki/CaFiles.h"
#include "pki/CaLayout.h"
#include "pki/CaName.h"
#include "pki/KeyType.h"
#include "pki/CaRegistry.h"
#include "pki/CommandLines.h"
#include "pki/RegularFile.h"
#include "pki/Texts.h"
#include "pki/ToolRun.h"
#include "settings/AtomicFile.h"
#include "settings/CaSettings.h"
#include "settings/IniFile.h"
#include "settings/SettingsKeys.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcImport, "tarvik.import")

namespace {

// A key or a certificate is a few kilobytes; anything far larger is not one.
constexpr qint64 kMaxPemBytes = 1024 * 1024;
constexpr qint64 kMaxIndexBytes = 256 * 1024 * 1024;

struct TFile
{
    QString path;
    QByteArray data;
};

// A file copied into the new CA folder, by its path inside that folder.
struct TCopy
{
    QString relative;
    QByteArray data;
    mode_t mode = 0644;
};

struct TPlan
{
    TFile key, cert;
    QByteArray index, serial, crlNumber;
    QList<TCopy> copies;
    TSubject subject;
    TKeyType keyType = TKeyType::Rsa2048;
    bool keyEncrypted = false;
    int valid = 0, revoked = 0, keys = 0;
};

class TRefused
{
public:
    explicit TRefused(QString why) : why_(std::move(why)) {}
    const QString &Why() const { return why_; }

private:
    QString why_;
};

// Reads a file of the source; a missing optional one reads as empty.
QByteArray ReadSource(const QString &path, qint64 maxBytes, bool optional = false)
{
    QByteArray data;
    int error = 0;
    if (ReadRegularFile(path, data, &error, maxBytes))
        return data;
    if (optional && error == ENOENT)
        return QByteArray();
    qCWarning(lcImport) << "cannot read" << path << (error == ENOTREG ? "not a regular file, or too large" : qPrintable(qt_error_string(error)));
    throw TRefused(Texts::ImportUnreadable(path, error == ENOTREG ? Texts::ImportNotRegular : qt_error_string(error)));
}

bool IsEncryptedKey(const QByteArray &pem)
{
    return pem.contains("-----BEGIN ENCRYPTED PRIVATE KEY-----") || pem.contains("Proc-Type: 4,ENCRYPTED");
}

TToolAnswer Tool(const TImportInput &in, const QStringList &args, const QByteArray &input)
{
    const TToolAnswer answer = RunTool(in.tool, args, input, 15000, SecretEnvironment(in.passphrase));
    if (!answer.ran)
        throw TRefused(Texts::ToolNotExecutable(in.tool));
    return answer;
}

QString PemBlock(const QString &text, const QString &label)
{
    const qsizetype begin = text.indexOf(QStringLiteral("-----BEGIN ") + label);
    const QString end = QStringLiteral("-----END ") + label + QStringLiteral("-----");
    const qsizetype stop = begin < 0 ? -1 : text.indexOf(end, begin);
    return stop < 0 ? QString() : text.mid(begin, stop + end.size() - begin);
}

// "Certificate Sign" lets it sign certificates, "CRL Sign" the CRLs Tarvik publishes; a
// certificate without the extension may do both, as verifiers read it.
bool IsCaCertificate(const QString &extensions)
{
    const QStringList lines = extensions.split(u'\n');
    bool ca = false, signs = true;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QString next = lines[i + 1].trimmed();
        if (lines[i].startsWith(QStringLiteral("X509v3 Basic Constraints:")))
            ca = next.startsWith(QStringLiteral("CA:TRUE"));
        else if (lines[i].startsWith(QStringLiteral("X509v3 Key Usage:")))
            signs = next.contains(QStringLiteral("Certificate Sign")) && next.contains(QStringLiteral("CRL Sign"));
    }
    return ca && signs;
}

// The subject as -nameopt multiline writes it: "    countryName   = FR".
TSubject SubjectOf(const QString &text)
{
    static const QRegularExpression field(QStringLiteral("^\\s+(\\S+)\\s+= (.*)$"));
    QHash<QString, QString> values;
    for (const QString &line : text.split(u'\n'))
        if (const auto m = field.match(line); m.hasMatch() && !values.contains(m.captured(1)))
            values.insert(m.captured(1), m.captured(2));
    return {values.value(QStringLiteral("countryName")),         values.value(QStringLiteral("stateOrProvinceName")),
            values.value(QStringLiteral("localityName")),        values.value(QStringLiteral("organizationName")),
            values.value(QStringLiteral("organizationalUnitName")), values.value(QStringLiteral("emailAddress"))};
}

// The type of the keys the CA makes from now on, nearest to its own.
TKeyType KeyTypeOf(const QString &keyText)
{
    static const QRegularExpression bitsLine(QStringLiteral("Public-Key: \\((\\d+) bit\\)"));
    if (keyText.contains(QStringLiteral("NIST CURVE: P-256")))
        return TKeyType::EcdsaP256;
    if (keyText.contains(QStringLiteral("NIST CURVE: P-384")) || keyText.contains(QStringLiteral("NIST CURVE: P-521")))
        return TKeyType::EcdsaP384;
    const int bits = bitsLine.match(keyText).captured(1).toInt();
    if (!keyText.contains(QStringLiteral("Modulus:")) || bits == 0) {
        const QString algorithm = keyText.section(u'\n', 0, 0).section(QStringLiteral(" Public-Key"), 0, 0).trimmed();
        throw TRefused(Texts::ImportUnsupportedKey(algorithm.isEmpty() ? QStringLiteral("?") : algorithm));
    }
    if (bits < kMinRsaBits)
        throw TRefused(Texts::WeakRequestKey(QStringLiteral("RSA %1 bits").arg(bits), kMinRsaBits));
    return bits <= 2048 ? TKeyType::Rsa2048 : bits <= 3072 ? TKeyType::Rsa3072 : TKeyType::Rsa4096;
}

QDateTime NotAfterOf(const QString &output)
{
    const QString text = output.section(u'=', 1).section(u'\n', 0, 0).simplified();
    return QLocale::c().toDateTime(text, QStringLiteral("MMM d HH:mm:ss yyyy 'GMT'")).toUTC();
}

// The certificate must be a CA in force, the key open with the pass phrase and be the
// certificate's.
void InspectPair(const TImportInput &in, TPlan &plan)
{
    const QByteArray &cert = plan.cert.data;
    const TToolAnswer pub = Tool(in, {"x509", "-noout", "-pubkey"}, cert);
    const QString certKey = PemBlock(pub.output, QStringLiteral("PUBLIC KEY"));
    if (pub.exitCode != 0 || certKey.isEmpty())
        throw TRefused(Texts::ImportNotACertificate(plan.cert.path));
    if (!IsCaCertificate(Tool(in, {"x509", "-noout", "-ext", "basicConstraints,keyUsage"}, cert).output))
        throw TRefused(Texts::ImportNotACa(plan.cert.path));
    const TToolAnswer end = Tool(in, {"x509", "-noout", "-enddate", "-checkend", "0"}, cert);
    if (end.exitCode != 0)
        throw TRefused(Texts::ImportExpired(plan.cert.path, NotAfterOf(end.output)));

    plan.keyEncrypted = IsEncryptedKey(plan.key.data);
    const TToolAnswer key =
        Tool(in, {"pkey", "-passin", "env:TARVIK_CA_PASS", "-pubout", "-text_pub"}, plan.key.data);
    const QString ownKey = PemBlock(key.output, QStringLiteral("PUBLIC KEY"));
    if (key.exitCode != 0 || ownKey.isEmpty())
        throw TRefused(plan.keyEncrypted ? Texts::ImportWrongPassphrase : Texts::ImportNotAKey(plan.key.path));
    if (ownKey != certKey)
        throw TRefused(Texts::ImportKeyMismatch(plan.key.path, plan.cert.path));
    plan.keyType = KeyTypeOf(key.output.mid(key.output.indexOf(ownKey) + ownKey.size()).trimmed());

    const TToolAnswer subject = Tool(in, {"x509", "-noout", "-subject", "-nameopt", "multiline,utf8,-esc_msb"}, cert);
    plan.subject = SubjectOf(subject.output);
}

// Hexadecimal serials compared as numbers.
bool SerialBelow(const QString &a, const QString &b)
{
    const auto digits = [](const QString &s) {
        qsizetype i = 0;
        while (i + 1 < s.size() && s[i] == u'0')
            ++i;
        return s.mid(i).toUpper();
    };
    const QString x = digits(a), y = digits(b);
    return x.size() != y.size() ? x.size() < y.size() : x < y;
}

QString NextSerial(const QString &serial)
{
    QString next = serial.toUpper();
    for (qsizetype i = next.size(); i-- > 0;) {
        const int digit = QStringLiteral("0123456789ABCDEF").indexOf(next[i]);
        if (digit < 15) {
            next[i] = QStringLiteral("0123456789ABCDEF")[digit + 1];
            return CanonicalSerial(next);
        }
        next[i] = u'0';
    }
    return CanonicalSerial(u'1' + next);
}

// A CA that brings no database may have issued any serial elsewhere: 16 random bytes,
// positive, never collide with them.
QString RandomSerial()
{
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    bytes[0] = char((quint8(bytes[0]) & 0x3f) | 0x40);
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// The database's lines, checked for what the tool needs; answers their serials.
QStringList IndexSerials(const TFile &index, TPlan &plan)
{
    QStringList serials;
    int lineNumber = 0;
    for (QByteArray line : index.data.split('\n')) {
        ++lineNumber;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split('\t');
        const QString serial = fields.size() == 6 ? QString::fromLatin1(fields[3]) : QString();
        if (!IsValidSerial(serial) || (fields[0] != "V" && fields[0] != "R" && fields[0] != "E"))
            throw TRefused(Texts::ImportBadIndexLine(index.path, lineNumber));
        (fields[0] == "R" ? plan.revoked : plan.valid)++;
        serials << CanonicalSerial(serial);
    }
    return serials;
}

void ReadEasyRsa(const TImportInput &in, TPlan &plan)
{
    const QString dir = in.pkiDir.endsWith(u'/') ? in.pkiDir : in.pkiDir + u'/';
    const QString certPath = dir + QStringLiteral("ca.crt"), indexPath = dir + QStringLiteral("index.txt");
    if (!QFileInfo(in.pkiDir).isDir() || !QFileInfo::exists(certPath) || !QFileInfo::exists(indexPath))
        throw TRefused(Texts::NotAnEasyRsaPki(in.pkiDir));
    plan.cert = {certPath, ReadSource(certPath, kMaxPemBytes)};
    plan.key.path = dir + QStringLiteral("private/ca.key");
    plan.key.data = ReadSource(plan.key.path, kMaxPemBytes);
    const TFile index{indexPath, ReadSource(indexPath, kMaxIndexBytes)};
    plan.index = index.data;
    plan.crlNumber = ReadSource(dir + QStringLiteral("crlnumber"), 64, true).trimmed();
    if (!IsValidSerial(QString::fromLatin1(plan.crlNumber)))
        plan.crlNumber.clear();

    // The next serial lies above every one the CA ever gave.
    QString highest = QString::fromLatin1(ReadSource(dir + QStringLiteral("serial"), 64, true).trimmed());
    if (!IsValidSerial(highest))
        highest = QStringLiteral("00");
    const QStringList serials = IndexSerials(index, plan);
    for (const QString &serial : serials) {
        if (SerialBelow(highest, serial))
            highest = serial;
        // Where easy-rsa keeps the copy by serial: in force, revoked, or renewed (3.0).
        for (const char *place : {"certs_by_serial/%1.pem", "revoked/certs_by_serial/%1.crt", "renewed/certs_by_serial/%1.crt"}) {
            const QByteArray data = ReadSource(dir + QString::fromLatin1(place).arg(serial), kMaxPemBytes, true);
            if (!data.isEmpty()) {
                plan.copies.append({CaLayout::IssuedBySerial(QString(), serial).mid(1), data});
                break;
            }
        }
    }
    plan.serial = NextSerial(highest).toLatin1();

    // Each certificate in force under its name, with its key where easy-rsa kept one.
    const QStringList issued = QDir(dir + QStringLiteral("issued")).entryList({QStringLiteral("*.crt")}, QDir::Files);
    for (const QString &file : issued) {
        const QString name = file.chopped(4);
        if (!IsValidUserName(name)) {
            qCWarning(lcImport) << "left out the certificate" << file << "whose name is no folder name";
            continue;
        }
        plan.copies.append({CaLayout::CertFile(QString(), name).mid(1), ReadSource(dir + QStringLiteral("issued/") + file, kMaxPemBytes)});
        const QByteArray key = ReadSource(dir + QStringLiteral("private/%1.key").arg(name), kMaxPemBytes, true);
        if (!key.isEmpty()) {
            plan.copies.append({CaLayout::CertKey(QString(), name).mid(1), key, 0600});
            ++plan.keys;
        }
    }
}

void WriteNewFile(const QString &path, const QByteArray &data, mode_t mode)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    bool ok = fd >= 0;
    for (qsizetype done = 0; ok && done < data.size();) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? n : 0;
    }
    if (fd >= 0 && ::close(fd) != 0)
        ok = false;
    if (!ok) {
        qCWarning(lcImport) << "could not write" << path << ::strerror(errno);
        throw Exception(WriteFailureMessage(path));
    }
}

void SyncPath(const QString &path, bool wholeFileSystem)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || (wholeFileSystem ? ::syncfs(fd) : ::fsync(fd)) != 0)
        qCWarning(lcImport) << "could not sync" << path << ::strerror(errno);
    if (fd >= 0)
        ::close(fd);
}

void WriteFolder(const TImportInput &in, const QString &folder, const TPlan &plan)
{
    const QString base = in.progDir + folder;
    CreateCaSkeleton(in.progDir, folder);
    ReplaceFile(CaLayout::Index(base), plan.index);
    ReplaceFile(CaLayout::Serial(base), plan.serial + "\n");
    if (!plan.crlNumber.isEmpty())
        ReplaceFile(CaLayout::CrlNumber(base), plan.crlNumber + "\n");
    WriteNewFile(CaLayout::CaCert(base), plan.cert.data, 0644);
    QByteArray key = plan.key.data;
    if (!plan.keyEncrypted) {
        // Tarvik keeps every CA key under the CA pass phrase.
        const TToolAnswer encrypted = Tool(in, {"pkey", "-aes-256-cbc", "-passout", "env:TARVIK_CA_PASS"}, key);
        key = encrypted.output.toLatin1();
        if (encrypted.exitCode != 0 || !IsEncryptedKey(key))
            throw Exception(Texts::ImportKeyNotEncrypted(encrypted.errors.trimmed().section(u'\n', 0, 0)));
    }
    WriteNewFile(CaLayout::CaKey(base), key, 0600);
    for (const TCopy &copy : plan.copies) {
        (void)QDir().mkpath(QFileInfo(base + u'/' + copy.relative).path());
        WriteNewFile(base + u'/' + copy.relative, copy.data, copy.mode);
    }
    WriteRootTemplate(in.progDir, folder);
    WriteRootSubject(in.progDir, folder, plan.subject);
}

void Register(const TImportInput &in, const TPlan &plan)
{
    TIniFile settings(SettingsFilePath(in.progDir));
    QStringList cas;
    settings.ListKeys(SettingsKeys::Domaine, cas);
    const bool noneSelected = std::none_of(cas.cbegin(), cas.cend(), [&](const QString &ca) {
        return settings.ReadValue(SettingsKeys::Domaine, ca, QString()) == SettingsKeys::Selected;
    });
    const TSubject &s = plan.subject;
    WriteCaSection(settings, in.ca, in.progDir + in.ca,
                   {s.email, QString(), s.country, s.province, s.city, s.company, s.service, QString(),
                    KeyTypeValue(plan.keyType)});
    // Listed last: a section alone is no CA.
    settings.WriteValue(SettingsKeys::Domaine, in.ca, noneSelected ? SettingsKeys::Selected : SettingsKeys::NotSelected);
}

void CheckName(const TImportInput &in)
{
    QStringList registered;
    TIniFile(SettingsFilePath(in.progDir)).ListKeys(SettingsKeys::Domaine, registered);
    if (const QString refusal = NewCaRefusal(registered, in.ca); !refusal.isEmpty())
        throw TRefused(refusal);
    struct stat st;
    if (::lstat(QFile::encodeName(in.progDir + in.ca).constData(), &st) == 0)
        throw TRefused(Texts::ImportFolderTaken(in.ca));
}

} // namespace

QString ImportedKeyPath(const TImportInput &in)
{
    if (in.source == TImportSource::KeyAndCertificate)
        return in.key;
    return (in.pkiDir.endsWith(u'/') ? in.pkiDir : in.pkiDir + u'/') + QStringLiteral("private/ca.key");
}

bool ImportedKeyEncrypted(const TImportInput &in)
{
    QByteArray data;
    int error = 0;
    return ReadRegularFile(ImportedKeyPath(in), data, &error, kMaxPemBytes) && IsEncryptedKey(data);
}

TImportOutcome ImportCa(const TImportInput &in)
{
    TImportOutcome outcome;
    TPlan plan;
    try {
        CheckName(in);
        if (in.passphrase.isEmpty())
            throw TRefused(Texts::ImportEmptyPassphrase);
        if (in.source == TImportSource::EasyRsa) {
            ReadEasyRsa(in, plan);
        } else {
            plan.cert = {in.cert, ReadSource(in.cert, kMaxPemBytes)};
            plan.key = {in.key, ReadSource(in.key, kMaxPemBytes)};
            plan.serial = RandomSerial().toLatin1();
        }
        InspectPair(in, plan);
    } catch (const TRefused &r) {
        outcome.refusal = r.Why();
        return outcome;
    }

    // Built under a name no CA can have, of its own for each import, then given the CA's
    // name in one step.
    QByteArray stagingName = QFile::encodeName(in.progDir + QStringLiteral(".import-") + in.ca + QStringLiteral(".XXXXXX"));
    if (!::mkdtemp(stagingName.data())) {
        qCWarning(lcImport) << "could not make a folder in" << in.progDir << ::strerror(errno);
        outcome.failure = Texts::ImportFailed(WriteFailureMessage(in.progDir));
        return outcome;
    }
    const QString staging = QFile::decodeName(stagingName), final = in.progDir + in.ca;
    const QString folder = staging.mid(in.progDir.size());
    bool renamed = false;
    try {
        // mkdtemp's 0700 is the mode of every CA folder: it holds the keys and the database.
        WriteFolder(in, folder, plan);
        SyncPath(staging, true);
        if (::renameat2(AT_FDCWD, QFile::encodeName(staging).constData(), AT_FDCWD, QFile::encodeName(final).constData(),
                        RENAME_NOREPLACE) != 0) {
            if (errno == EEXIST)
                throw TRefused(Texts::ImportFolderTaken(in.ca));
            qCWarning(lcImport) << "could not rename" << staging << "to" << final << ::strerror(errno);
            throw Exception(WriteFailureMessage(final));
        }
        renamed = true;
        SyncPath(in.progDir, false);
        Register(in, plan);
    } catch (const Exception &e) {
        outcome.failure = Texts::ImportFailed(e.Message());
    } catch (const std::exception &e) {
        outcome.failure = Texts::ImportFailed(QString::fromUtf8(e.what()));
    } catch (const TRefused &r) {
        outcome.refusal = r.Why();
    }
    if (outcome.refusal.isEmpty() && outcome.failure.isEmpty()) {
        outcome.doneMessage = Texts::ImportDone(in.ca, in.source == TImportSource::EasyRsa ? in.pkiDir : in.cert,
                                                plan.valid, plan.revoked, plan.keys);
        return outcome;
    }
    // Nothing half-made stays: the folder was this import's own.
    if (!QDir(renamed ? final : staging).removeRecursively())
        qCWarning(lcImport) << "could not remove" << (renamed ? final : staging);
    if (renamed) {
        try {
            TIniFile settings(SettingsFilePath(in.progDir));
            settings.RemoveKey(SettingsKeys::Domaine, in.ca);
            settings.RemoveSection(in.ca);
        } catch (const std::exception &e) {
            qCWarning(lcImport) << "could not remove" << in.ca << "from the settings:" << e.what();
        }
    }
    return outcome;
}

TOperationInput CrlAfterImport(const TImportInput &in)
{
    TOperationInput crl;
    crl.kind = TOperationKind::CrlPublication;
    crl.tool = in.tool;
    crl.ca = in.ca;
    crl.passphrase = in.passphrase;
    return crl;
}

TCaCertificateFacts ReadCaCertificateFacts(const QString &tool, const QString &certFile)
{
    constexpr int kTimeoutMs = 10000;
    const TToolAnswer key = RunTool(tool, {"x509", "-in", certFile, "-noout", "-text"}, {}, kTimeoutMs);
    const TToolAnswer subject = RunTool(tool, {"x509", "-in", certFile, "-noout", "-subject", "-nameopt",
                                              "multiline,utf8,-esc_msb"}, {}, kTimeoutMs);
    if (!key.ran || key.exitCode != 0 || !subject.ran || subject.exitCode != 0)
        return {};
    try {
        return {true, KeyTypeOf(key.output), SubjectOf(subject.output)};
    } catch (const TRefused &) {
        return {};
    }
}
