/*
 * Builds outgoing mail and hands it to desktop tools run through QProcess. TMailSender::Send cuts
 * the recipient lists into entries, reduces each entry to a bare address, passes options,
 * attachments and addresses to xdg-email and waits for its exit code. An attachment that must
 * appear under another name is first copied into a numbered folder below one temporary directory,
 * created on first need and shared by the whole run. OpenMailtoUrl is a separate way without
 * attachments: it encodes three texts into one mailto: address for xdg-open. Both report success
 * only after a normal exit with code 0.
 */
#include "reports/ovmail.h"

#include "foundation/ovuil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace {

// The private folder of this run's attachments and the number of the
// last mail's folder in it; removed, with every file, when the program ends.
struct TRunMailFolder {
    std::unique_ptr<QTemporaryDir> folder;
    int lastMail = 0;
};

// The function-local static is built at the first call and destroyed at normal program exit; that
// destruction is what makes QTemporaryDir delete the folder tree.
TRunMailFolder& RunMailFolder()
{
    static TRunMailFolder run;
    return run;
}

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// Tab, line feed and the other control characters count as blank too.
bool IsBlank(QChar c) { return c.unicode() <= 32; }

QString TrimBlanks(const QString& s)
{
    qsizetype a = 0, b = s.size();
    while (a < b && IsBlank(s.at(a)))
        ++a;
    while (b > a && IsBlank(s.at(b - 1)))
        --b;
    return s.mid(a, b - a);
}

QString InvalidAddressText(const QString& entry)
{
    return LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("MAIL_INVALID_ADDRESS"),
                            QStringLiteral("%s is no e-mail address."), {entry});
}

// A name that is safe as a file name in the private folder.
QString SafeFileName(const QString& name)
{
    // Only the last path component is kept, so "../x/a.pdf" becomes "a.pdf" and the copy stays
    // inside its folder. A name ending in a slash leaves nothing and becomes "attachment".
    QString n = QFileInfo(name).fileName();
    n.replace(u'/', u'_');
    if (n.isEmpty() || n == QLatin1String(".") || n == QLatin1String(".."))
        n = QStringLiteral("attachment");
    return n;
}

// The address of a recipient entry as xdg-email may take it: a "mailto:"
// address gives only its address part, so that fields of its own
// ("?attach=...&bcc=...") never reach the mail client; empty when nothing
// is left or it would read as an option.
QString AddressPart(const QString& entry)
{
    QString name, address;
    SplitMailAddress(entry, name, address);
    static const QString scheme = QStringLiteral("mailto:");
    if (address.startsWith(scheme, Qt::CaseInsensitive)) {
        address = address.mid(scheme.size());
        // Without a '?' indexOf gives -1, and left(-1) returns the whole string. Decoding comes
        // before the checks below, so "mailto:%2Dx" turns into "-x" and is refused like a plain
        // "-x".
        address = QUrl::fromPercentEncoding(address.left(address.indexOf(u'?')).toUtf8());
    }
    address = TrimBlanks(address);
    // A second scheme, as in "mailto:mailto:a@b", is refused and not cut again.
    if (address.startsWith(u'-') || address.startsWith(scheme, Qt::CaseInsensitive))
        return {};
    return address;
}

} // namespace

int CountMailAddresses(const QString& list, QStringList* entries)
{
    QString l = list;
    l.replace(u';', u',');
    QStringList out;
    for (const QString& part : l.split(u',')) {
        const QString t = TrimBlanks(part);
        if (!t.isEmpty())
            out << t;
    }
    if (entries)
        *entries = out;
    return static_cast<int>(out.size());
}

void SplitMailAddress(const QString& entry, QString& name, QString& address)
{
    const qsizetype lt = entry.indexOf(u'<');
    if (lt < 0) {
        name = address = entry;
        return;
    }
    // "Ann <a@b> x" gives "a@b> x" here and "a@b" after the next cut; without a closing '>'
    // everything after '<' is the address.
    QString rest = entry.mid(lt + 1);
    const qsizetype gt = rest.indexOf(u'>');
    if (gt >= 0)
        rest = rest.left(gt);
    name = entry.left(lt);
    address = rest;
}

QByteArray EncodeMailtoText(const QString& text)
{
    // '%' is in the set, so a text that already holds "%20" arrives as those three characters and
    // not as a space.
    static const QByteArray special("\n\r \"#%&+<>?");
    const QByteArray bytes = text.toUtf8();
    QByteArray out;
    for (char c : bytes) {
        if (special.contains(c)) {
            static const char hex[] = "0123456789ABCDEF";
            out += '%';
            out += hex[(static_cast<unsigned char>(c) >> 4) & 0xF];
            out += hex[static_cast<unsigned char>(c) & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

bool OpenMailtoUrl(const QString& address, const QString& subject, const QString& body)
{
    const QUrl url = QUrl::fromEncoded(QByteArray("mailto:") + EncodeMailtoText(address.trimmed()) +
                                           "?subject=" + EncodeMailtoText(subject) + "&body=" + EncodeMailtoText(body),
                                       QUrl::StrictMode);
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!url.isValid() || tool.isEmpty())
        return false;
    QProcess p;
    p.start(tool, {QString::fromLatin1(url.toEncoded())});
    // Blocks the caller for up to 60 seconds. A tool that does not start or runs longer counts as
    // failed.
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString TMailSender::NewAttachmentFolder()
{
    TRunMailFolder& run = RunMailFolder();
    if (!run.folder) {
        run.folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/orvanel-mail-XXXXXX"));
        if (run.folder->isValid())
            QFile::setPermissions(run.folder->path(), kOwnerOnly);
    }
    if (!run.folder->isValid())
        return {};
    // The number goes up before mkdir, so a number is not used again even when mkdir fails.
    const QString folder = run.folder->filePath(QString::number(++run.lastMail));
    if (!QDir().mkdir(folder))
        return {};
    QFile::setPermissions(folder, kOwnerOnly);
    return folder;
}

int TMailSender::Send(const QString& rcptTo, const QString& rcptCc, const QString& subject, const QString& body,
                      const std::vector<TMailAttachment>& attachments, QString* errorText)
{
    // Fills errorText if the caller wants it and returns 0, so that each failure is one return
    // statement. A non-empty detail replaces def.
    auto fail = [&](const QString& def, const QString& detail) {
        if (errorText)
            *errorText = LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("MAIL_SEND_FAILED"),
                                          QStringLiteral("The mail could not be handed to the mail program.\\n%s"),
                                          {detail.isEmpty() ? def : detail});
        return 0;
    };
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (tool.isEmpty())
        return fail(QStringLiteral("xdg-email is not installed."), QString());
    QStringList args;
    QStringList cc;
    CountMailAddresses(rcptCc, &cc);
    for (const QString& c : cc) {
        const QString address = AddressPart(c);
        if (address.isEmpty())
            return fail(InvalidAddressText(c), QString());
        args << QStringLiteral("--cc") << address;
    }
    if (!subject.isEmpty())
        args << QStringLiteral("--subject") << subject;
    if (!body.isEmpty())
        args << QStringLiteral("--body") << body;
    for (const TMailAttachment& a : attachments) {
        if (a.sourceFile.isEmpty())
            continue;
        // The recipient sees the file under its send-as name: a copy of
        // that name in a private folder of its own is attached.
        QString path = a.sourceFile;
        const QString sendAs = SafeFileName(a.sendAs.isEmpty() ? a.sourceFile : a.sendAs);
        if (QFileInfo(path).fileName() != sendAs) {
            // Each renamed attachment gets its own folder, so two files with the same send-as name
            // do not collide. If r17.pdf is sent as Invoice.pdf and this is the run's first
            // folder, the attached path ends in 1/Invoice.pdf.
            const QString folder = NewAttachmentFolder();
            if (folder.isEmpty())
                return fail(QStringLiteral("No private folder for the attachments."), QString());
            const QString copy = QDir(folder).filePath(sendAs);
            // QFile::copy does not overwrite an existing file.
            QFile::remove(copy);
            if (!QFile::copy(a.sourceFile, copy))
                return fail(QStringLiteral("The file %1 cannot be attached.").arg(a.sourceFile), QString());
            path = copy;
        }
        args << QStringLiteral("--attach") << path;
    }
    QStringList to;
    CountMailAddresses(rcptTo, &to);
    for (const QString& t : to) {
        const QString address = AddressPart(t);
        if (address.isEmpty())
            return fail(InvalidAddressText(t), QString());
        // The To addresses go last and without an option name, which is why AddressPart refuses a
        // leading '-'. An empty list adds nothing and leaves the recipient to the user.
        args << address;
    }
    QProcess p;
    p.start(tool, args);
    // Waits up to two minutes; what the tool wrote to its error output becomes the detail of the
    // message.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return fail(QString(), QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
    return 1;
}
