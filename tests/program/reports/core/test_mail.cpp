// Mail through xdg-email: addresses, the mailto text, and the arguments a
// stand-in xdg-email on the PATH receives.

#include "reports/ovmail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// These tests check how mail addresses and texts are taken apart and encoded, then what arrives at
// the desktop's mail commands. Shell scripts written to a temporary folder take the place of
// xdg-email and xdg-open, and PATH is changed so that they are found first. Each script appends
// what it receives to a log, which the test reads back and compares. An environment variable makes
// a script fail on demand, and PATH is put back at the end.
TEST(Mail, AddressesAndMailtoText)
{
    QStringList entries;
    // Both semicolon and comma separate entries, blank pieces are dropped and the rest are
    // trimmed, so three remain of the six pieces.
    EXPECT_EQ(CountMailAddresses(" a@x.org; b@y.org ,, ,c@z.org ", &entries), 3);
    EXPECT_EQ(entries, QStringList({"a@x.org", "b@y.org", "c@z.org"}));
    EXPECT_EQ(CountMailAddresses(" ;, "), 0);
    QString name, address;
    SplitMailAddress("Anna Meier <anna@x.org> extra", name, address);
    // The name keeps the space before the bracket, while text after the closing bracket is
    // dropped. An entry without brackets serves as both name and address.
    EXPECT_EQ(name, "Anna Meier ");
    EXPECT_EQ(address, "anna@x.org");
    SplitMailAddress("ben@y.org", name, address);
    EXPECT_EQ(name, "ben@y.org");
    EXPECT_EQ(address, "ben@y.org");
    EXPECT_EQ(EncodeMailtoText("a b&c\nd/e"), QByteArray("a%20b%26c%0Ad/e"));
}

TEST(Mail, StandInMailClientReceivesTheArgumentsAndTheNamedAttachment)
{
    QTemporaryDir bin;
    const QString log = bin.filePath("args.txt");
    {
        QFile script(bin.filePath("xdg-email"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // One argument goes on each line, so an argument containing spaces still reads back as one
        // entry. With OV_MAIL_FAIL set, the script writes to stderr and exits with 3, after
        // logging its arguments.
        script.write(QString("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log +
                             "'; done\n[ -n \"$OV_MAIL_FAIL\" ] && { echo 'no mail client' >&2; exit 3; }\nexit 0\n")
                         .toUtf8());
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ":" + oldPath);

    QTemporaryDir work;
    const QString pdf = work.filePath("tmp1234.pdf");
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
    }
    // Declared outside the sender's block because the path is checked again once the sender is
    // gone.
    QString attached;
    {
        TMailSender sender;
        QString why;
        EXPECT_EQ(sender.Send("Anna <anna@x.org>; ben@y.org", "cc@z.org", "Guest list", "Hello & welcome",
                              {{pdf, "Guest list.pdf"}}, &why),
                  1)
            << why.toStdString();
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QStringList args = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // Four options with a value each make eight entries, and the two recipients make ten. The
        // attachment path is the value after "--attach", at index 7; its folder is not known
        // beforehand, so it is taken from the log and put into the expected list.
        ASSERT_EQ(args.size(), 10);
        attached = args.at(7);
        EXPECT_EQ(args,
                  QStringList({"--cc", "cc@z.org", "--subject", "Guest list", "--body", "Hello & welcome", "--attach",
                               attached, "anna@x.org", "ben@y.org"}));
        // A copy under the name the recipient sees, in a private folder.
        EXPECT_EQ(QFileInfo(attached).fileName(), "Guest list.pdf");
        // Masking leaves only the group-read, other-read and other-write bits, and an empty result
        // means none of them is set on the folder holding the copy.
        EXPECT_EQ(QFileInfo(QFileInfo(attached).path()).permissions() &
                      (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
                  QFile::Permissions());

        // A failing client is reported, with what it said; an address that
        // would read as an option is refused.
        qputenv("OV_MAIL_FAIL", "1");
        EXPECT_EQ(sender.Send("a@x.org", "", "s", "b", {}, &why), 0);
        EXPECT_TRUE(why.contains("no mail client")) << why.toStdString();
        qunsetenv("OV_MAIL_FAIL");
        EXPECT_EQ(sender.Send("--attach=/etc/passwd", "", "s", "b", {}, &why), 0);

        // A mailto: address brings no fields of its own: only its address
        // part reaches the mail client.
        QFile::remove(log);
        // The log was removed because the script appends, and the earlier runs would otherwise be
        // read too. The scheme is recognised in either case, "%40" is decoded to "@", and
        // everything from "?" on is dropped. The empty body yields no "--body" option.
        EXPECT_EQ(sender.Send("mailto:anna@x.org?attach=/etc/passwd&bcc=eve@x.org", "MAILTO:cc%40z.org?body=x", "s", "",
                              {}, &why),
                  1)
            << why.toStdString();
        QFile f2(log);
        ASSERT_TRUE(f2.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(f2.readAll()).split(u'\n', Qt::SkipEmptyParts),
                  QStringList({"--cc", "cc@z.org", "--subject", "s", "anna@x.org"}));
        // Refused are an address that is empty before the "?", one that starts with a dash once
        // the scheme is removed, and one that still carries a second scheme. The message has to
        // quote the entry as it was given.
        for (const char* bad : {"mailto:?attach=/etc/passwd", "mailto:-x@y.org", "mailto:mailto:x@y.org?bcc=e@x.org"}) {
            EXPECT_EQ(sender.Send(bad, "", "s", "b", {}, &why), 0) << bad;
            EXPECT_TRUE(why.contains(QString::fromLatin1(bad))) << why.toStdString();
        }
    }
    // The copy stays after the sender: the mail client may read it only
    // when the mail goes out.
    EXPECT_TRUE(QFileInfo::exists(attached));
    qputenv("PATH", oldPath);
}

TEST(Mail, MailtoAddressesGoToTheDesktopHandlerEncoded)
{
    QTemporaryDir bin;
    const QString log = bin.filePath("url.txt");
    {
        QFile script(bin.filePath("xdg-open"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The argument count is logged before the first argument, so a line starting with "1|"
        // proves that the whole address arrived as a single argument.
        script.write(QString("#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" + log +
                             "'\n[ -n \"$OV_OPEN_FAIL\" ] && exit 4\nexit 0\n")
                         .toUtf8());
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray oldPath = qgetenv("PATH");
    // Unlike in the test above, the old PATH is not appended, so no installed xdg-open can step in
    // when the script is deleted further down.
    qputenv("PATH", QFile::encodeName(bin.path()));
    // Takes the last line because every call adds one to the log; a log that cannot be opened
    // gives an empty string.
    auto lastUrl = [&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts).last()
                                           : QString();
    };

    EXPECT_TRUE(OpenMailtoUrl("anna@x.org", "Seating plan", "Dear Anna,\nsee you & yours"));
    // Spaces, the line break and the ampersand inside the texts are encoded, so the only bare "&"
    // is the one separating subject from body. The comma stays as it is.
    EXPECT_EQ(lastUrl(), "1|mailto:anna@x.org?subject=Seating%20plan&body=Dear%20Anna,%0Asee%20you%20%26%20yours");
    // An address cannot bring fields of its own.
    EXPECT_TRUE(OpenMailtoUrl("x@y.org?attach=/etc/passwd&cc=z@w.org", "", ""));
    // "?" and "&" within the address become "%3F" and "%26", which keeps them part of the address.
    // Empty subject and body still appear as fields.
    EXPECT_EQ(lastUrl(), "1|mailto:x@y.org%3Fattach=/etc/passwd%26cc=z@w.org?subject=&body=");
    // A handler that fails, or none at all.
    qputenv("OV_OPEN_FAIL", "1");
    // The script exits with 4 here, so the result depends on the handler's exit code and not just
    // on its being started.
    EXPECT_FALSE(OpenMailtoUrl("anna@x.org", "s", "b"));
    qunsetenv("OV_OPEN_FAIL");
    QFile::remove(bin.filePath("xdg-open"));
    EXPECT_FALSE(OpenMailtoUrl("anna@x.org", "s", "b"));
    qputenv("PATH", oldPath);
}
