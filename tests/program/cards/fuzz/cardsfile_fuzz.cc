// libFuzzer target of the cards file reader and the place-card markup
// (built only on request, with a compiler that supports -fsanitize=fuzzer,
// or replayed from corpus/ as a test):
//   cmake -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang ... &&
//   cmake --build . --target fuzz_ov_cardsfile && tests/fuzz_ov_cardsfile
#include "cards/cardlayouts.h"
#include "platform/folders.h"
#include "platform/xmlreader.h"
#include "support/program/fakemainform.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct Environment {
    QTemporaryDir programDir;
    QTemporaryDir userDir;
    TFakeMainForm mainForm;
    Environment()
    {
        ov::SetProgramFolder(programDir.path());
        ov::SetUserDataFolder(userDir.path() + "/Orvanel");
        QDir(programDir.path()).mkpath("config");
    }
};

// A text the program writes must be well-formed.
void RequireWellFormed(const QByteArray& text)
{
    ov::XmlHandler ignore;
    ov::XmlReader reader;
    if (!reader.parse(text, ignore))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    static Environment environment;
    return 0;
}

// Whatever is read is written so that it reads again, and every layout's
// sheet of cards is well-formed markup.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TCardStore store(nullptr);
    std::vector<std::unique_ptr<TOV_CardFormat>> formats;
    std::vector<std::unique_ptr<TOV_CardLayout>> layouts;
    if (ParseCardConfig(bytes, true, store.Formats(), formats, layouts)) {
        for (auto& f : formats)
            store.Formats().Append(std::move(f));
        for (auto& l : layouts)
            store.Layouts().Append(std::move(l));
        const QByteArray written = store.CardConfigText(true);
        RequireWellFormed(written);
        std::vector<std::unique_ptr<TOV_CardFormat>> formats2;
        std::vector<std::unique_ptr<TOV_CardLayout>> layouts2;
        TCardStore again(nullptr);
        if (!ParseCardConfig(written, true, again.Formats(), formats2, layouts2))
            std::abort();
        for (int i = 0; i < store.Layouts().Count(); ++i) {
            TOV_CardLayout copy;
            copy.SetCardLayout(store.Layouts().At(i));
            copy.CardCanvas()->Ungroup();
            const QString markup = copy.GetCardTemplate(true);
            if (!markup.isEmpty())
                RequireWellFormed(markup.toUtf8());
        }
    }
    // The same text as card objects of a clipboard.
    TOV_CardCanvas card(TRectF{0, 0, 90, 50});
    ParseCardObjects(&card, bytes);
    card.Ungroup();
    return 0;
}
