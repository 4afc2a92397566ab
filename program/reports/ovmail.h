#pragma once
// Mail with attached files, handed to the user's mail client through
// xdg-email (run with an argument list, never through a shell). The
// recipients, subject and text can be left to the user in the client.

#include <QString>
#include <QStringList>

#include <vector>

struct TMailAttachment {
    QString sourceFile; // the file to attach
    QString sendAs;     // the name the recipient sees
};

// "a; b ,, c" -> 3; ";" counts as ",", blanks around entries and empty
// entries are dropped. normalized receives the list joined by ",".
int CountMailAddresses(const QString& list, QStringList* entries = nullptr);
// "Name <addr> x" -> name "Name ", address "addr"; without "<" both are the
// whole entry.
void SplitMailAddress(const QString& entry, QString& name, QString& address);
// Line feed, carriage return, space, '"', '#', '%', '&', '+', '<', '>' and
// '?' as "%XX" (UTF-8 bytes otherwise unchanged).
QByteArray EncodeMailtoText(const QString& text);
// Opens the mailto: address with the desktop's handler (xdg-open, run with
// the URL as its one argument). The address is encoded like the texts, so
// that it cannot add fields of its own ("&attach=..."). True when the
// handler took the URL.
bool OpenMailtoUrl(const QString& address, const QString& subject, const QString& body);

class TMailSender {
public:
    // A new private folder (mode 0700) for the files of one mail, inside the
    // private folder of this run's attachments; empty when it cannot be
    // made. The files stay until the program ends: a mail client may read an
    // attachment only when the mail goes out, long after the window that
    // wrote it closed.
    static QString NewAttachmentFolder();

    // Hands the mail to the mail client. 1 when the client took it, 0 when
    // it failed (errorText says why). An attachment whose file has another
    // name than its send-as name goes as a copy of that name in a folder of
    // its own.
    int Send(const QString& rcptTo, const QString& rcptCc, const QString& subject, const QString& body,
             const std::vector<TMailAttachment>& attachments, QString* errorText = nullptr);
};
