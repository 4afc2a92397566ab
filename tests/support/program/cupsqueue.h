#pragma once
// The CUPS PDF queue that printing tests print to (scripts/start-cups.sh
// starts it and names it in OV_CUPS_QUEUE; cups-pdf writes each job as a
// PDF file into OV_CUPS_PDF_DIR). A test marks the folder before it prints
// and then waits for the file of its job:
//
//     OV_CUPS_QUEUE_OR_SKIP(cups);
//     cups.Mark();
//     ... print to cups.name ...
//     const QString pdf = cups.WaitForNewPdf();
//     ASSERT_FALSE(pdf.isEmpty()) << cups.NoPdfMessage();
//     EXPECT_EQ(CupsPdfQueue::WaitForPages(pdf, pages), pages);

#include <QDir>
#include <QElapsedTimer>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QThread>

#include <string>

struct CupsPdfQueue {
    QString name;
    QString folder;
    QStringList before;

    static CupsPdfQueue FromEnvironment()
    {
        return {qEnvironmentVariable("OV_CUPS_QUEUE"), qEnvironmentVariable("OV_CUPS_PDF_DIR"), {}};
    }
    bool Configured() const { return !name.isEmpty() && !folder.isEmpty(); }
    // CUPS knows the queue (cupsd runs).
    bool Known() const { return QPrinterInfo::printerInfo(name).printerName() == name; }

    // Remembers the files there are before the job.
    void Mark() { before = QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files); }

    // The PDF file the queue wrote since Mark (the newest), or an empty
    // text when none came within the time.
    QString WaitForNewPdf(int timeoutMs = 60000) const
    {
        QElapsedTimer waited;
        waited.start();
        do {
            for (const QString& f : QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time))
                if (!before.contains(f))
                    return QDir(folder).filePath(f);
            QThread::msleep(200);
        } while (waited.elapsed() < timeoutMs);
        return {};
    }
    std::string NoPdfMessage() const { return "CUPS wrote no PDF into " + folder.toStdString(); }

    // The page count pdfinfo reads from the file: cups-pdf writes the file
    // while it converts the job, so this waits until the file reads with
    // `pages` pages (any count when `pages` is negative) or the time is up.
    // -1 when pdfinfo never read it.
    static int WaitForPages(const QString& pdf, int pages = -1, int timeoutMs = 30000)
    {
        static const QRegularExpression pagesLine(QStringLiteral("Pages:\\s+(\\d+)"));
        QElapsedTimer waited;
        waited.start();
        int read = -1;
        do {
            QProcess p;
            p.start(QStringLiteral("pdfinfo"), {pdf});
            p.waitForFinished(20000);
            const auto m = pagesLine.match(QString::fromUtf8(p.readAllStandardOutput()));
            read = m.hasMatch() ? m.captured(1).toInt() : -1;
            if (read >= 0 && (pages < 0 || read == pages))
                return read;
            QThread::msleep(200);
        } while (waited.elapsed() < timeoutMs);
        return read;
    }
};

// Declares `var`, the tests' queue; skips the test when there is none (and
// fails it when OV_REQUIRE_CUPS asks for the queue).
#define OV_CUPS_QUEUE_OR_SKIP(var)                                                                                     \
    CupsPdfQueue var = CupsPdfQueue::FromEnvironment();                                                                \
    if (!var.Configured()) {                                                                                           \
        if (qEnvironmentVariableIsSet("OV_REQUIRE_CUPS"))                                                              \
            FAIL() << "no CUPS queue: scripts/start-cups.sh sets OV_CUPS_QUEUE and OV_CUPS_PDF_DIR";                   \
        GTEST_SKIP() << "no CUPS queue (run scripts/start-cups.sh as root)";                                           \
    }                                                                                                                  \
    ASSERT_TRUE(var.Known()) << "CUPS has no queue " << var.name.toStdString() << "; is cupsd running?"
