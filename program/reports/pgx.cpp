/*
 * Turns PGX text, one command a line, into pages of records and replays a page on a drawing
 * device. TPgxParser::parse looks up each mnemonic, reads the arguments by the table's letter
 * string and gives the record to TPgxRenderer::addCommand, which changes the page structure or
 * stores the record. Later renderPage runs a page's records through Execute, which reads arguments
 * by index. The letter strings, the layouts in ReadRecord and the indexes in Execute must
 * therefore change together. Paths and gradients collect in renderer members until a drawing
 * record uses them.
 */
#include "reports/pgx.h"

#include "foundation/txtutils.h"

#include <QByteArray>

// ---------------------------------------------------------------------------
// Reading

namespace {

// A cursor over one line. It holds a reference, so the line must outlive it. After a token or a
// quoted string pos stands on the separator that follows, and readRest relies on that.
struct LineReader {
    const QString& line;
    qsizetype pos = 0; // next character to look at

    // Only the space separates; a tab belongs to the token. At the end of the line the result is
    // empty, which readInt reports as missing.
    QString nextToken()
    {
        while (pos < line.size() && line.at(pos) == u' ')
            ++pos;
        const qsizetype start = pos;
        while (pos < line.size() && line.at(pos) != u' ')
            ++pos;
        return line.mid(start, pos - start);
    }

    // Looks ahead by reading a token and putting pos back, so the next read sees the same token.
    bool hasMoreTokens()
    {
        const qsizetype saved = pos;
        const bool more = !nextToken().isEmpty();
        pos = saved;
        return more;
    }

    std::int32_t readInt(const char* what)
    {
        const QString t = nextToken();
        bool ok = false;
        std::int32_t v = 0;
        // A '$' marks hexadecimal, read as unsigned and then taken as signed: "$FFFFFFFF" gives
        // -1. A decimal number outside the signed 32-bit range is an error.
        if (t.startsWith(u'$'))
            v = static_cast<std::int32_t>(t.mid(1).toUInt(&ok, 16));
        else
            v = t.toInt(&ok, 10);
        if (!ok)
            throw EPgxError(t.isEmpty() ? std::string("missing ") + what
                                        : std::string("bad number \"") + t.left(40).toStdString() + "\" for " + what);
        return v;
    }

    // Keeps the low eight bits and refuses nothing for its size: 256 gives 0 and -1 gives 255.
    std::uint8_t readByte(const char* what) { return static_cast<std::uint8_t>(readInt(what) & 0xFF); }
    // Any token but "0" is true, a missing one included, so a short line raises no error here.
    bool readBool() { return nextToken() != QLatin1String("0"); }

    // Accepts a decimal comma as well as a point. Unlike readInt it reports no error: missing or
    // unreadable text counts as 0.
    double readDouble()
    {
        QString t = nextToken();
        t.replace(u',', u'.');
        bool ok = false;
        const double v = t.toDouble(&ok);
        return ok ? v : 0.0;
    }

    // The opening quote is optional; the text runs to the next quote, which is stepped over.
    // Escapes stay in the text, and Execute undoes them for the records that need it.
    QString readQuoted()
    {
        while (pos < line.size() && line.at(pos) == u' ')
            ++pos;
        if (pos < line.size() && line.at(pos) == u'"')
            ++pos;
        const qsizetype start = pos;
        while (pos < line.size() - 1 && line.at(pos) != u'"')
            ++pos;
        const QString s = line.mid(start, pos - start);
        ++pos;
        return s;
    }

    // Skips just the one separator after the last argument, so further spaces belong to the text:
    // "V  abc" with two spaces gives " abc".
    QString readRest() { return pos + 1 <= line.size() ? line.mid(pos + 1) : QString(); }

    // The layout library escapes the text it draws; the preview and the
    // printer must draw what its own drivers draw into the PDF.
    QString readEscapedRest() { return PgxUnescapeDrawnText(readRest()); }

    // Counts later size vectors and drive loops, so a negative one stops here. One that is too
    // large ends in ReadRecord at the first missing value.
    std::int32_t readCount(const char* what)
    {
        const std::int32_t n = readInt(what);
        if (n < 0)
            throw EPgxError(std::string("negative ") + what);
        return n;
    }
};

// Argument letters: i integer, y byte, b Boolean, d double, q quoted
// string, t token, r rest of the line, x rest of the line unescaped.
struct Mnemonic {
    TPGXOpType type;
    const char* args;
};

// The capital letters stand for groups that ReadRecord expands: F a font, P a counted point list,
// S counted gradient stops. Keys must be upper case, because parse converts the mnemonic before
// the lookup.
const QHash<QString, Mnemonic>& MnemonicTable()
{
    static const QHash<QString, Mnemonic> table = [] {
        const struct {
            const char* name;
            Mnemonic m;
        } entries[] = {
            {"DS", {pgxDS, ""}},          {"DF", {pgxDF, ""}},           {"PF", {pgxPF, "ii"}},
            {"NP", {pgxNP, ""}},          {"EP", {pgxEP, ""}},           {"SP", {pgxSP, "i"}},
            {"F", {pgxF, "F"}},           {"FX", {pgxFx, "F"}},          {"T", {pgxT, "iix"}},
            {"RT", {pgxRT, "iiix"}},      {"CT", {pgxCT, "iiix"}},       {"RCT", {pgxRCT, "iiiix"}},
            {"CTC", {pgxCTC, "bx"}},      {"DL", {pgxDL, "iiiii"}},      {"DR", {pgxDR, "iiiii"}},
            {"FR", {pgxFR, "iiii"}},      {"CR", {pgxCR, "iiii"}},       {"FCR", {pgxFCR, "yyy"}},
            {"FCG", {pgxFCG, "y"}},       {"TCR", {pgxTCR, "yyy"}},      {"TCG", {pgxTCG, "y"}},
            {"LCR", {pgxLCR, "yyy"}},     {"LCG", {pgxLCG, "y"}},        {"PB", {pgxPB, ""}},
            {"DB", {pgxDB, "iiiiiiqqq"}}, {"DM", {pgxDM, "b"}},          {"TM", {pgxTM, "dddddd"}},
            {"DP", {pgxDP, "Pi"}},        {"FP", {pgxFP, "P"}},          {"CP", {pgxCP, "P"}},
            {"VC", {pgxVC, "b"}},         {"P", {pgxP, "qq"}},           {"V", {pgxV, "r"}},
            {"PI", {pgxPI, "b"}},         {"CH", {pgxCH, "i"}},          {"DPB", {pgxDPb, ""}},
            {"DPM", {pgxDPm, "ii"}},      {"DPL", {pgxDPl, "ii"}},       {"DPZ", {pgxDPz, ""}},
            {"DPC", {pgxDPc, "iiiiii"}},  {"DPF", {pgxDPf, "bbbiiii"}},  {"CPB", {pgxCPb, ""}},
            {"CPM", {pgxCPm, "ii"}},      {"CPL", {pgxCPl, "ii"}},       {"CPZ", {pgxCPz, ""}},
            {"CPC", {pgxCPc, "iiiiii"}},  {"CPF", {pgxCPf, "b"}},        {"CPR", {pgxCPr, ""}},
            {"FGL", {pgxFGl, "iiiiiiS"}}, {"FGR", {pgxFGr, "iiiiiiiS"}}, {"MI", {pgxMI, "qqq"}},
            {"SVGBP", {pgxSVGbp, "iiq"}}, {"SVGBG", {pgxSVGbg, "iq"}},   {"SVGEP", {pgxSVGep, ""}},
            {"SVGEG", {pgxSVGeg, ""}},    {"EO", {pgxEO, "iiiir"}},
        };
        QHash<QString, Mnemonic> t;
        for (const auto& e : entries)
            t.insert(QString::fromLatin1(e.name), e.m);
        return t;
    }();
    return table;
}

// The order of the addArg calls fixes the indexes that Execute, Points and SetGradient use during
// replay.
TPgxRecordPtr ReadRecord(const Mnemonic& m, LineReader& r)
{
    auto rec = std::make_shared<TPgxRecord>(m.type);
    for (const char* a = m.args; *a; ++a) {
        switch (*a) {
        case 'i': rec->addArg(r.readInt("value")); break;
        case 'y': rec->addArg(r.readByte("colour value")); break;
        case 'b': rec->addArg(r.readBool()); break;
        case 'd': rec->addArg(r.readDouble()); break;
        case 'q': rec->addArg(r.readQuoted()); break;
        case 't': rec->addArg(r.nextToken()); break;
        case 'r': rec->addArg(r.readRest()); break;
        case 'x': rec->addArg(r.readEscapedRest()); break;
        case 'F': // font: name, italic, weight, size, encoding[, exact size]
            rec->addArg(r.readQuoted());
            rec->addArg(r.readBool());
            rec->addArg(r.readInt("font weight"));
            rec->addArg(r.readInt("font size"));
            rec->addArg(r.nextToken());
            // The sixth font argument exists only when the line has one; Execute tells the two
            // forms apart by argCount.
            if (r.hasMoreTokens())
                rec->addArg(r.readDouble());
            break;
        case 'P': { // point list
            // The count is stored first, then x and y in turn. Three points fill indexes 0 to 6,
            // so the integer that follows them in a DP record lands at index 7.
            const std::int32_t n = r.readCount("point count");
            rec->addArg(n);
            for (std::int32_t k = 0; k < n; ++k) {
                rec->addArg(r.readInt("point"));
                rec->addArg(r.readInt("point"));
            }
            break;
        }
        case 'S': { // gradient stops
            // The same layout with pairs of offset and colour. The colour stays text here and is
            // converted by SetGradient.
            const std::int32_t n = r.readCount("stop count");
            rec->addArg(n);
            for (std::int32_t k = 0; k < n; ++k) {
                rec->addArg(r.readInt("stop offset"));
                rec->addArg(r.nextToken());
            }
            break;
        }
        }
    }
    return rec;
}

} // namespace

// Stops at the first bad line and puts its number, counted from 1, into FErrorText. Records of
// earlier lines stay in the renderer, which is not reset here.
bool TPgxParser::parse(const QStringList& input)
{
    FErrorText.clear();
    const auto& table = MnemonicTable();
    for (qsizetype i = 0; i < input.size(); ++i) {
        LineReader r{input.at(i)};
        const QString mnemonic = r.nextToken();
        const auto it = table.constFind(mnemonic.toUpper());
        // Blank lines and unknown mnemonics are skipped without an error.
        if (it == table.constEnd())
            continue;
        try {
            // addCommand can throw as well, for instance on a page number outside the document, so
            // it shares the try with the reading.
            frenderer->addCommand(ReadRecord(*it, r));
        } catch (const EPgxError& e) {
            FErrorText =
                QStringLiteral("PGX line %1 (%2): %3").arg(i + 1).arg(mnemonic, QString::fromStdString(e.what()));
            return false;
        }
    }
    return true;
}

QString PgxUnescape(const QString& text) { return UnescapeText(text, u'"'); }

// Works in one pass, so a character produced by an escape is not read as the start of another: two
// backslashes and an n give one backslash and an n.
QString PgxUnescapeDrawnText(const QString& text)
{
    if (!text.contains(u'\\'))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\\') {
            out += c;
            continue;
        }
        // Moves on to the escaped character; the loop's own step then passes it.
        if (++i >= text.size())
            break; // the library drops a lone backslash at the end
        switch (const QChar e = text.at(i); e.unicode()) {
        case 'z': out += QChar(0); break;
        case 'i': out += QChar(6); break;
        case 'a': out += QChar(7); break;
        case 'b': out += QChar(8); break;
        case 't': out += QChar(9); break;
        case 'n': out += QChar(10); break;
        case 'v': out += QChar(11); break;
        case 'f': out += QChar(12); break;
        case 'r': out += QChar(13); break;
        case 's': out += u'"'; break;
        case '_': out += u' '; break;
        default: out += e; // as the library: the backslash goes, the character stays
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Pages

void TPgxPage::setproperty(const QString& name, const QString& value)
{
    // An empty value deletes the entry, so an unset property and an empty one read the same.
    if (value.isEmpty())
        fProperties.remove(name.toUpper());
    else
        fProperties.insert(name.toUpper(), value);
}

QString TPgxPage::getproperty(const QString& name) const { return fProperties.value(name.toUpper()); }

TPgxRenderer::TPgxRenderer() = default;
TPgxRenderer::~TPgxRenderer() = default;

void TPgxRenderer::Reset()
{
    fvarcolor = false;
    // A raw pointer into pageList, which must not outlive the pages freed below. The page size and
    // the document properties keep their values.
    currentpage = nullptr;
    fglobalcommands.clear();
    pageList.clear();
    docStartPage = 0;
}

// Indexes count from 0; one outside the range gives null.
const TPgxPage* TPgxRenderer::Page(int idx) const
{
    return idx >= 0 && idx < PageCount() ? pageList[static_cast<size_t>(idx)].get() : nullptr;
}

int TPgxRenderer::GetPageWidth(int pageidx) const
{
    const TPgxPage* p = Page(pageidx);
    // The page's own size counts only when both sides are positive, so width and height come from
    // the same source, either the page or fpagesize.
    return p && p->fwidth > 0 && p->fheight > 0 ? p->fwidth : fpagesize.width();
}

int TPgxRenderer::GetPageHeight(int pageidx) const
{
    const TPgxPage* p = Page(pageidx);
    return p && p->fwidth > 0 && p->fheight > 0 ? p->fheight : fpagesize.height();
}

// Three sources, each overriding the one before: the page's sides, its printer-orientation
// property and the OnGetPageOrientation callback. A square page starts as portrait.
bool TPgxRenderer::PageLandscape(int pageidx) const
{
    bool landscape = GetPageWidth(pageidx) > GetPageHeight(pageidx);
    const TPgxPage* p = Page(pageidx);
    const QString orient = p ? p->getproperty(QStringLiteral("printer-orientation")) : QString();
    if (orient.compare(QLatin1String("portrait"), Qt::CaseInsensitive) == 0)
        landscape = false;
    else if (orient.compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0)
        landscape = true;
    if (OnGetPageOrientation) {
        // A page of 210000 by 297000 gives the key "210x297"; the division drops the remainder. An
        // answer other than "0" or "1" changes nothing.
        const QString key =
            QStringLiteral("%1x%2").arg(GetPageWidth(pageidx) / 1000).arg(GetPageHeight(pageidx) / 1000);
        QString value;
        OnGetPageOrientation(key, value);
        value = value.trimmed();
        if (value == QLatin1String("0"))
            landscape = false;
        else if (value == QLatin1String("1"))
            landscape = true;
    }
    return landscape;
}

void TPgxRenderer::setDocProperty(const QString& propname, const QString& propval)
{
    const QString name = propname.toUpper();
    // The bin and the background form also act on the open page. A printer-orientation reaches a
    // page only through OpenPage, so it counts from the next page on.
    if (name == QLatin1String("PAPERBIN") && currentpage)
        currentpage->setproperty(name, propval);
    if (propval.isEmpty())
        fProperties.remove(name);
    else
        fProperties.insert(name, propval);
    if (name == QLatin1String("BACKGROUNDFORM") && currentpage)
        currentpage->setproperty(name, propval);
}

void TPgxRenderer::OpenPage()
{
    // Read before currentpage is replaced. After an EP record no page is open and this stays
    // empty.
    const QString previous = currentpage ? currentpage->getproperty(QStringLiteral("paperbin")) : QString();
    pageList.push_back(std::make_unique<TPgxPage>());
    currentpage = pageList.back().get();
    currentpage->FPageIdx = PageCount() - 1;
    currentpage->fwidth = fpagesize.width();
    currentpage->fheight = fpagesize.height();
    // Commands given while no page was open start each new page; the records are shared, not
    // copied. The last PF among them decides the size, so that it agrees with the format the page
    // replays.
    for (const auto& rec : fglobalcommands) {
        currentpage->addCommand(rec);
        if (rec->fcmdtype == pgxPF) {
            currentpage->fwidth = rec->getIntArg(0);
            currentpage->fheight = rec->getIntArg(1);
        }
    }
    // A page is replayed by itself, so a VC given on an earlier page has to be repeated among this
    // page's own commands.
    if (fvarcolor) {
        auto vc = std::make_shared<TPgxRecord>(pgxVC);
        vc->addArg(true);
        currentpage->addCommand(vc);
    }
    // The order is nextpaperbin, then the bin of the page that was still open, then "paperbin0".
    QString bin = docProperty(QStringLiteral("nextpaperbin"));
    if (bin.isEmpty())
        bin = previous;
    if (bin.isEmpty())
        bin = QStringLiteral("paperbin0");
    currentpage->setproperty(QStringLiteral("paperbin"), bin);
    currentpage->setproperty(QStringLiteral("backgroundform"), docProperty(QStringLiteral("backgroundform")));
    currentpage->setproperty(QStringLiteral("printer-orientation"), docProperty(QStringLiteral("printer-orientation")));
}

// DS, DF, NP, EP, SP and P act at once and are not stored. The others go to the open page, or to
// the global list when none is open; PF and VC change renderer state as well.
void TPgxRenderer::addCommand(TPgxRecordPtr cmdrec)
{
    switch (cmdrec->fcmdtype) {
    case pgxDS:
    case pgxDF: docStartPage = PageCount(); return;
    case pgxPF:
        // The viewer makes a raster of the page: a side no paper has is
        // refused before anything is sized by it.
        if (cmdrec->getIntArg(0) > MaxPgxPageSide || cmdrec->getIntArg(1) > MaxPgxPageSide)
            throw EPgxError("page size larger than 5 m a side");
        // Set only after the check, so a refused size leaves the state unchanged.
        fpagesize = QSize(cmdrec->getIntArg(0), cmdrec->getIntArg(1));
        if (currentpage) {
            currentpage->fwidth = cmdrec->getIntArg(0);
            currentpage->fheight = cmdrec->getIntArg(1);
            currentpage->addCommand(cmdrec);
        } else {
            fglobalcommands.push_back(cmdrec);
        }
        return;
    case pgxNP: OpenPage(); return;
    case pgxEP: currentpage = nullptr; return;
    case pgxSP: {
        // SP counts from 1, starting at the last DS or DF. If three pages existed then,
        // docStartPage is 3 and "SP 2" selects index 4. Later commands are appended to that page.
        const int idx = docStartPage + cmdrec->getIntArg(0) - 1;
        if (idx < 0 || idx >= PageCount())
            throw EPgxError("page number outside the document");
        currentpage = pageList[static_cast<size_t>(idx)].get();
        return;
    }
    case pgxP: setDocProperty(cmdrec->getStringArg(0), cmdrec->getStringArg(1)); return;
    // Remembered for pages opened later, and stored below for the current one.
    case pgxVC: fvarcolor = cmdrec->getBoolArg(0); break;
    default: break;
    }
    if (currentpage)
        currentpage->addCommand(std::move(cmdrec));
    else
        fglobalcommands.push_back(std::move(cmdrec));
}

void TPgxRenderer::renderPage(int pageidx)
{
    const TPgxPage* page = Page(pageidx);
    if (!page || !fdevice)
        return;
    // Nothing of one replay carries into the next: each starts outside
    // design-only records, with empty paths and no pending gradient.
    fCurrentPath.clear();
    FCurrentClipPath.clear();
    fCurrentPathAttributes = TPathAttributes();
    fCurrentGradientFill = TSVGGradientFill();
    bool debugmode = false;
    bool first = true;
    const int w = GetPageWidth(pageidx), h = GetPageHeight(pageidx);
    fdevice->startpage();
    // White paper comes first, then black as the fill colour the records start with.
    fdevice->setfillcolor(255, 255, 255);
    fdevice->fillrect(0, 0, w, h);
    fdevice->setfillcolor(0, 0, 0);
    for (const auto& rec : page->Commands()) {
        if (!debugmode || EDesignMode) {
            if (first) {
                first = false;
                // The form is drawn just before the first executed record, so it lies above the
                // white and below the page's content.
                const QString form = page->getproperty(QStringLiteral("backgroundform"));
                if (!form.isEmpty())
                    fdevice->drawbitmap(0, 0, w, h, QStringLiteral("system"), QString(), form, 0, 0);
            }
            Execute(*rec);
        }
        // Stands outside the condition above, so that "DM 0" ends a design-only stretch even when
        // that record was itself skipped. Otherwise everything after "DM 1" would stay hidden
        // outside design mode.
        if (rec->fcmdtype == pgxDM)
            debugmode = rec->getBoolArg(0);
    }
    fdevice->endpage();
}

namespace {

// Index 0 holds the count, so point k has its x at 2k+1 and its y at 2k+2. readCount has already
// refused a negative count for parsed records.
std::vector<QPoint> Points(const TPgxRecord& rec)
{
    const int n = rec.getIntArg(0);
    std::vector<QPoint> pts;
    pts.reserve(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        pts.emplace_back(rec.getIntArg(2 * k + 1), rec.getIntArg(2 * k + 2));
    return pts;
}

// Copies the leading integers as coordinates: two for a move or a line, six for a curve.
TPathCommand PathCommand(const TPgxRecord& rec, TPathOpType type, int args)
{
    TPathCommand c(type);
    for (int i = 0; i < args; ++i)
        c.addArg(rec.getIntArg(i));
    return c;
}

void SetGradient(TSVGGradientFill& g, const TPgxRecord& rec, bool radial)
{
    // Starting from a fresh object drops the stops of an earlier gradient.
    g = TSVGGradientFill();
    g.typ = radial ? gt_radial : gt_linear;
    g.units = rec.getIntArg(0) == 1 ? gu_userspace : gu_boundingbox;
    const int spread = rec.getIntArg(1);
    g.spreadmethod = spread == 1 ? sm_reflect : spread == 2 ? sm_repeat : sm_pad;
    // Walks on from the units and the spread. A linear gradient has four coordinates, so its stop
    // count is at index 6; a radial one has the radius as well, so its count is at 7.
    int at = 2;
    if (radial) {
        g.x1 = rec.getIntArg(at++);
        g.y1 = rec.getIntArg(at++);
        g.r = rec.getIntArg(at++);
        g.x2 = rec.getIntArg(at++);
        g.y2 = rec.getIntArg(at++);
    } else {
        g.x1 = rec.getIntArg(at++);
        g.y1 = rec.getIntArg(at++);
        g.x2 = rec.getIntArg(at++);
        g.y2 = rec.getIntArg(at++);
    }
    const int n = rec.getIntArg(at++);
    for (int k = 0; k < n; ++k) {
        TGradientStop s;
        // Offsets come in hundredths: 2550 gives 25.5.
        s.offset = rec.getIntArg(at++) / 100.0;
        bool ok = false;
        // The hexadecimal text is checked only at replay, so this EPgxError comes out of
        // renderPage and does not pass through the catch in parse.
        s.argb = static_cast<std::uint32_t>(rec.getStringArg(at++).toULongLong(&ok, 16));
        if (!ok)
            throw EPgxError("bad gradient colour");
        g.stops.push_back(s);
    }
}

} // namespace

// Sends one stored record to the device. The path, clip path and gradient records draw nothing
// themselves; they fill the members that DPF and CPF use.
void TPgxRenderer::Execute(const TPgxRecord& rec)
{
    TPGXDriver* d = fdevice;
    switch (rec.fcmdtype) {
    case pgxPF: d->setpageformat(rec.getIntArg(0), rec.getIntArg(1)); break;
    case pgxF:
    case pgxFx:
        // An empty font name leaves the device's font as it is. The exact size, when present,
        // takes the place of the whole-number size.
        if (!rec.getStringArg(0).isEmpty())
            d->setfont(rec.getStringArg(0), rec.getBoolArg(1), rec.getIntArg(2),
                       rec.argCount() >= 6 ? rec.getDblArg(5) : rec.getIntArg(3), rec.getStringArg(4));
        break;
    case pgxT: d->drawtext(rec.getIntArg(0), rec.getIntArg(1), rec.getStringArg(2)); break;
    case pgxRT: d->drawrtext(rec.getIntArg(0), rec.getIntArg(1), rec.getIntArg(2), rec.getStringArg(3)); break;
    case pgxCT: d->drawcomplextext(rec.getIntArg(0), rec.getIntArg(1), rec.getIntArg(2), rec.getStringArg(3)); break;
    case pgxRCT:
        d->drawrcomplextext(rec.getIntArg(0), rec.getIntArg(1), rec.getIntArg(2), rec.getIntArg(3),
                            rec.getStringArg(4));
        break;
    case pgxCTC: d->setcomplextextcontext(rec.getBoolArg(0), rec.getStringArg(1)); break;
    case pgxDL:
        d->drawline(rec.getIntArg(0), rec.getIntArg(1), rec.getIntArg(2), rec.getIntArg(3), rec.getIntArg(4));
        break;
    case pgxDR:
        d->drawrect(rec.getIntArg(0), rec.getIntArg(1), rec.getIntArg(2), rec.getIntArg(3), rec.getIntArg(4));
        break;
    case pgxFR: d->fillrect(rec.getIntArg(0), rec.getIntArg(1), rec.getIntArg(2), rec.getIntArg(3)); break;
    case pgxCR: d->cliprect(rec.getIntArg(0), rec.getIntArg(1), rec.getIntArg(2), rec.getIntArg(3)); break;
    case pgxFCR:
        d->setfillcolor(rec.getByteArg(0), rec.getByteArg(1), rec.getByteArg(2));
        // A plain colour cancels a pending gradient; otherwise the next path would still be given
        // the gradient.
        fCurrentGradientFill = TSVGGradientFill();
        break;
    case pgxFCG:
        d->setfillcolor(rec.getByteArg(0), rec.getByteArg(0), rec.getByteArg(0));
        fCurrentGradientFill = TSVGGradientFill();
        break;
    case pgxTCR: d->setfontcolor(rec.getByteArg(0), rec.getByteArg(1), rec.getByteArg(2)); break;
    case pgxTCG: d->setfontcolor(rec.getByteArg(0), rec.getByteArg(0), rec.getByteArg(0)); break;
    case pgxLCR: d->setstrokecolor(rec.getByteArg(0), rec.getByteArg(1), rec.getByteArg(2)); break;
    case pgxLCG: d->setstrokecolor(rec.getByteArg(0), rec.getByteArg(0), rec.getByteArg(0)); break;
    case pgxDB:
        // The record has two integers at 4 and 5 ahead of its three strings, while the device
        // takes them last.
        d->drawbitmap(rec.getIntArg(0), rec.getIntArg(1), rec.getIntArg(2), rec.getIntArg(3), rec.getStringArg(6),
                      rec.getStringArg(7), rec.getStringArg(8), rec.getIntArg(4), rec.getIntArg(5));
        break;
    case pgxDP: d->drawpoly(Points(rec), rec.getIntArg(2 * rec.getIntArg(0) + 1)); break;
    case pgxFP: d->fillpoly(Points(rec)); break;
    case pgxCP: d->clippoly(Points(rec)); break;
    // Outside design mode the device is told false whatever the record says.
    case pgxVC: d->setvarcolor(EDesignMode && rec.getBoolArg(0)); break;
    case pgxPI: d->setprintignore(rec.getBoolArg(0)); break;
    case pgxTM:
        d->settransform(rec.getDblArg(0), rec.getDblArg(1), rec.getDblArg(2), rec.getDblArg(3), rec.getDblArg(4),
                        rec.getDblArg(5));
        break;
    case pgxEO:
        d->drawexternalobject(rec.getIntArg(0), rec.getIntArg(1), rec.getIntArg(2), rec.getIntArg(3),
                              rec.getStringArg(4));
        break;
    case pgxDPb: fCurrentPath.clear(); break;
    case pgxDPm: fCurrentPath.push_back(PathCommand(rec, svgMoveTo, 2)); break;
    case pgxDPl: fCurrentPath.push_back(PathCommand(rec, svgLineTo, 2)); break;
    case pgxDPc: fCurrentPath.push_back(PathCommand(rec, svgCurveTo, 6)); break;
    case pgxDPz: fCurrentPath.push_back(TPathCommand(svgClosePath)); break;
    case pgxDPf: {
        TPathAttributes& a = fCurrentPathAttributes;
        a.fill_flag = rec.getBoolArg(0);
        a.stroke_flag = rec.getBoolArg(1);
        a.even_odd = rec.getBoolArg(2);
        a.strokewidth = rec.getIntArg(3);
        a.line_cap = rec.getIntArg(4);
        a.line_join = rec.getIntArg(5);
        // The limit comes in hundredths too: 1000 gives 10.0.
        a.miter_limit = rec.getIntArg(6) / 100.0;
        d->drawpath(fCurrentPath, a, fCurrentGradientFill);
        // A gradient serves one path. The path itself stays until the next DPB clears it.
        fCurrentGradientFill = TSVGGradientFill();
        break;
    }
    case pgxCPm: FCurrentClipPath.push_back(PathCommand(rec, svgMoveTo, 2)); break;
    case pgxCPl: FCurrentClipPath.push_back(PathCommand(rec, svgLineTo, 2)); break;
    case pgxCPc: FCurrentClipPath.push_back(PathCommand(rec, svgCurveTo, 6)); break;
    case pgxCPz: FCurrentClipPath.push_back(TPathCommand(svgClosePath)); break;
    case pgxCPf:
        d->makeclippath(FCurrentClipPath, rec.getBoolArg(0));
        // Emptied on use, because CPB falls to the default branch and clears nothing; otherwise
        // the next clip path would be added to this one.
        FCurrentClipPath.clear();
        break;
    case pgxCPr: d->removeclippath(); break;
    case pgxFGl: SetGradient(fCurrentGradientFill, rec, false); break;
    case pgxFGr: SetGradient(fCurrentGradientFill, rec, true); break;
    case pgxMI:
        // These strings were stored with their escapes, so they are undone just before the device
        // gets them.
        d->setmetainfo(PgxUnescape(rec.getStringArg(0)), PgxUnescape(rec.getStringArg(1)),
                       PgxUnescape(rec.getStringArg(2)));
        break;
    case pgxSVGbp: d->startsvgpath(rec.getIntArg(0), rec.getIntArg(1), rec.getStringArg(2)); break;
    case pgxSVGbg: d->startsvggroup(rec.getIntArg(0), PgxUnescape(rec.getStringArg(1))); break;
    case pgxSVGep: d->endsvgpath(); break;
    case pgxSVGeg: d->endsvggroup(); break;
    // DM, V, CH and CPB records end here; renderPage itself acts on DM.
    default: break;
    }
}
