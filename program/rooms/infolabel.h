#pragma once
// Info labels: small texts attached to a room object (usually a table) that
// show live data of the event. The text is a template of plain text and
// bracketed expressions such as "[GUESTS.NAME]"; it is compiled once into a
// tree of operations shared by every label with the same template, and
// evaluated against the label's linked object whenever the event changed
// since the label's last evaluation.
//
// Template: "[" expression "]" between literal text. An expression is
// context prefixes (TABLE., SEAT., GUEST., GROUP.; the lists TABLES.,
// SEATS., GUESTS., GROUPS. repeat the rest per member, one line each),
// then field names, "quoted literals" and {groups}, whose tokens each carry
// their own prefixes. Nesting of prefixes and groups is limited; what lies
// deeper is dropped.

#include "rooms/eventservices.h"
#include "rooms/roomobject.h"
#include "rooms/roomxml.h"

#include <QFont>
#include <QList>

#include <memory>

class TOV_GuestBase;

enum TInfoEvalOpType : std::uint8_t { ieoExpression, ieoLiteral, ieoContext, ieoForEach, ieoGroupedEval, ieoEval };

class TInfoEvalOp {
public:
    TInfoEvalOp(TInfoEvalOpType Atype, const QString& AField) : FType(Atype), FFieldName(AField) {}
    virtual ~TInfoEvalOp();
    TInfoEvalOp(const TInfoEvalOp&) = delete;
    TInfoEvalOp& operator=(const TInfoEvalOp&) = delete;

    // obj is a room object (TOV_Object*), a guest or a guest group, told by
    // the kind; nullptr gives the empty text.
    QString Eval(TOV_Object* obj) const;
    QString EvalGuest(TOV_GuestBase* guest) const;

    TInfoEvalOpType FType;
    QString FFieldName;
    QList<TInfoEvalOp*> FOps;
};

// The compiled template, shared by every label of that template.
class TInfoEvaluator : public TInfoEvalOp {
public:
    // The shared evaluator of the template (reference count + 1).
    static TInfoEvaluator* Prepare(const QString& expression);
    void AddRef() { ++FRefCount; }
    // Count - 1; freed at 0.
    void Release();
    int RefCount() const { return FRefCount; }

private:
    explicit TInfoEvaluator(const QString& expression);
    ~TInfoEvaluator() override;
    int FRefCount = 0;
};

class TOV_LabelObject : public TInfoLabelBase {
public:
    // x, y relative to the linked object's top-left; added to its labels.
    static TOV_LabelObject* Create(int x, int y, const QString& text, const QString& fontname, TOV_Object* linkedobject,
                                   int fontsize, TFontStyles fontstyle, QRgb fontcolor, TAlignment alignment);
    static TOV_LabelObject* CreateFromXML(TOV_Object* aParent, const TXmlAttribs& xmlattribs);
    ~TOV_LabelObject() override;

    const QString& EText() const { return FText; }
    void SetEText(const QString& text);
    void AddText(const QString& text) { FText += text; }
    const QString& EFontName() const { return FFontName; }
    void SetEFontName(const QString& v) { FFontName = v; }
    int EFontSize() const { return FFontSize; }
    void SetEFontSize(int v) { FFontSize = v; }
    TFontStyles EFontStyle() const { return FFontStyle; }
    void SetEFontStyle(TFontStyles v) { FFontStyle = v; }
    QRgb EFontcolor() const { return FFontColor; }
    void SetEFontcolor(QRgb v) { FFontColor = v; }
    TAlignment EAlignment() const { return Falignment; }
    void SetEAlignment(TAlignment v) { Falignment = v; }
    TInfoEvaluator* Evaluator() const { return FEvaluator; }
    // Number of evaluations run (tests).
    int EvalCount() const { return FEvalCount; }

    QString GetInfoLabelText();
    void ResetCache() override;

    QString ReadEObjectTypeID() override;
    void DrawGPObject(QPainter& g, int x, int y, TViewOptions viewoptions, TViewmode viewmode, TDrawState drawstate,
                      const TXYWH* cliprect) override;
    void DrawSelectionFrame(QPainter& g) override;
    void UpdateObject() override;
    void WriteXML(QIODevice& textfile) override;
    void WriteXMLAttributes(QIODevice& textfile) override;
    void MoveRelative(int x, int y) override;
    void MoveAbsolute(int x, int y) override;
    TOV_Object* CreateCopy(TOV_Object* aParent, bool bCopyGuests) override;
    TOV_Object* CreateTableEditorCopy(TOV_Object* aParent) override;

private:
    explicit TOV_LabelObject(const TXYWH& r) : TInfoLabelBase(r) {}
    void PrepareEvaluator();

    QString FText;
    QFont FFont;
    QString FFontName;
    int FFontSize = 0;
    QRgb FFontColor = 0xFF000000;
    TFontStyles FFontStyle;
    TAlignment Falignment = taLeftJustify;
    QString FCachedValue;
    TInfoEvaluator* FEvaluator = nullptr;
    bool FEvaluated = false;
    qint64 FLastEvalStamp = 0;
    int FEvalCount = 0;
};

// Registers "label" with the reader and installs the label factory
// (EventServices().labelFactory).
void RegisterLabelElements();
