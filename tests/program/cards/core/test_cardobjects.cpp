// The card object tree: angles, moves, z-order, grouping and ungrouping,
// hit tests, copies, the card field lists and the drawing of handles.

#include "program/cards/cardtestenv.h"

#include <QPainter>

namespace {

class CardObjects : public CardTest {};

TOV_CardObject* Plain(TOV_CardObject* parent, const TRectF& r)
{
    auto* o = new TOV_CardObject(ovCardText, parent, r);
    parent->AddChild(o);
    return o;
}

TEST_F(CardObjects, AnglesAreReducedModuloFullTurns)
{
    TOV_CardCanvas card(R(0, 0, 90, 50));
    TOV_CardObject* o = Plain(&card, R(0, 0, 10, 10));
    const struct {
        int written, read;
    } cases[] = {{-90, 270}, {360, 0}, {725, 5}, {450, 90}, {-400, 320}, {-720, 0}, {359, 359}};
    for (const auto& c : cases) {
        o->SetAngle(c.written);
        EXPECT_EQ(o->Angle(), c.read) << c.written;
    }
    o->SetAngle(0);
    o->RotateBy(89.6f);
    EXPECT_EQ(o->Angle(), 90);
    o->RotateBy(360.0f);
    EXPECT_EQ(o->Angle(), 90);
}

TEST_F(CardObjects, MovesStopAtTheParentsEdges)
{
    TOV_CardCanvas card(R(0, 0, 90, 50));
    TOV_CardObject* o = Plain(&card, R(3, 10, 10, 10));
    o->MoveRelative(-5, -5);
    EXPECT_EQ(o->ERect(), R(0, 5, 10, 10));
}

TEST_F(CardObjects, ZOrderMovesOneObjectAndTellsTheCanvas)
{
    TOV_CardCanvas card(R(0, 0, 90, 50));
    int changes = 0;
    TOV_CardObject* a = Plain(&card, R(0, 0, 1, 1));
    TOV_CardObject* b = Plain(&card, R(0, 0, 1, 1));
    TOV_CardObject* c = Plain(&card, R(0, 0, 1, 1));
    TOV_CardObject* d = Plain(&card, R(0, 0, 1, 1));
    QObject::connect(card.Notifier(), &TCardNotifier::changed, [&changes] { ++changes; });
    auto order = [&card] {
        std::vector<TOV_CardObject*> v;
        for (int i = 0; i < card.ChildCount(); ++i)
            v.push_back(card.ChildAt(i));
        return v;
    };
    // To the front: the others keep their order (a swap would put d second).
    EXPECT_TRUE(b->BringToFront());
    EXPECT_EQ(order(), (std::vector{a, c, d, b}));
    EXPECT_TRUE(d->SendToBack());
    EXPECT_EQ(order(), (std::vector{d, a, c, b}));
    EXPECT_TRUE(a->BringOneFront());
    EXPECT_EQ(order(), (std::vector{d, c, a, b}));
    EXPECT_TRUE(a->SendOneBack());
    EXPECT_EQ(order(), (std::vector{d, a, c, b}));
    EXPECT_EQ(changes, 4);
    // Already at the end: nothing changes, nothing is announced.
    EXPECT_FALSE(b->BringToFront());
    EXPECT_FALSE(d->SendOneBack());
    EXPECT_EQ(changes, 4);
}

TEST_F(CardObjects, GroupingCopiesTheObjectsIntoTheirBounds)
{
    TOV_CardCanvas card(R(0, 0, 90, 50));
    TOV_CardObjectList list;
    list << Plain(&card, R(10, 10, 20, 5)) << Plain(&card, R(15, 30, 10, 10));
    TOV_CardObjectGroup* group = TOV_CardObjectGroup::CreateFromList(list, &card);
    EXPECT_EQ(group->ERect(), R(10, 10, 20, 30));
    ASSERT_EQ(group->ChildCount(), 2);
    EXPECT_EQ(group->ChildAt(0)->ERect(), R(0, 0, 20, 5));
    EXPECT_EQ(group->ChildAt(1)->ERect(), R(5, 20, 10, 10));
    // The listed objects themselves stay where they were.
    EXPECT_EQ(list.at(0)->ERect(), R(10, 10, 20, 5));
}

TEST_F(CardObjects, UngroupingTurnsMembersAndKeepsTenthsOfMillimetres)
{
    TOV_CardCanvas card(R(0, 0, 90, 50));
    auto* turned = new TOV_CardObjectGroup(&card, R(0, 0, 40, 20));
    card.AddChild(turned);
    turned->RotateBy(180);
    Plain(turned, R(0, 0, 10, 10));
    auto* fine = new TOV_CardObjectGroup(&card, R(10.3f, 20.7f, 30, 10));
    card.AddChild(fine);
    Plain(fine, R(1.25f, 2.35f, 5, 5));
    card.Ungroup();
    ASSERT_EQ(card.ChildCount(), 2);
    EXPECT_NEAR(card.ChildAt(0)->ERect().X, 30, 1e-4);
    EXPECT_NEAR(card.ChildAt(0)->ERect().Y, 10, 1e-4);
    EXPECT_EQ(card.ChildAt(0)->Angle(), 180);
    EXPECT_NEAR(card.ChildAt(1)->ERect().X, 11.55, 1e-4);
    EXPECT_NEAR(card.ChildAt(1)->ERect().Y, 23.05, 1e-4);
}

TEST_F(CardObjects, NestedGroupsDissolveInOneUngroupOfTheCard)
{
    TOV_CardCanvas card(R(0, 0, 90, 50));
    auto* outer = new TOV_CardObjectGroup(&card, R(10, 10, 40, 20));
    card.AddChild(outer);
    auto* inner = new TOV_CardObjectGroup(outer, R(5, 5, 20, 10));
    outer->AddChild(inner);
    Plain(inner, R(1, 2, 3, 4));
    Plain(outer, R(0, 0, 2, 2));
    card.Ungroup();
    ASSERT_EQ(card.ChildCount(), 2);
    for (int i = 0; i < card.ChildCount(); ++i)
        EXPECT_NE(card.ChildAt(i)->EObjType(), ovCardObjGroup);
    EXPECT_NEAR(card.ChildAt(0)->ERect().X, 16, 1e-4);
    EXPECT_NEAR(card.ChildAt(0)->ERect().Y, 17, 1e-4);
}

// The card frees what leaves it: each object is announced while it is
// whole, then every handle to it and to its members reads nullptr, then it
// goes. A layout announces the card it replaces, the store a layout.
TEST_F(CardObjects, WhatTheCardFreesIsAnnouncedWholeAndItsHandlesCleared)
{
    TOV_CardCanvas card(R(0, 0, 90, 50));
    TOV_CardObject* a = Plain(&card, R(1, 1, 5, 5));
    auto* g = new TOV_CardObjectGroup(&card, R(10, 10, 20, 20));
    card.AddChild(g);
    TOV_CardObject* m = Plain(g, R(1, 1, 2, 2));
    TOV_CardObject* b = Plain(&card, R(40, 1, 5, 5));
    TRef<TOV_CardObject> ra(a), rg(g), rm(m), rb(b);
    QStringList heard;
    QObject::connect(card.Notifier(), &TCardNotifier::objectAboutToBeRemoved, [&heard, &rm](TOV_CardObject* o) {
        // Whole: its members are still there, and held.
        heard << QStringLiteral("%1:%2:%3").arg(o->EObjType()).arg(o->ChildCount()).arg(bool(rm));
    });
    int changes = 0;
    QObject::connect(card.Notifier(), &TCardNotifier::changed, [&changes] { ++changes; });
    // The last listed goes first; the member goes with its group.
    card.RemoveObjects(TOV_CardObjectList({a, m, g}));
    EXPECT_EQ(heard, QStringList({QStringLiteral("5:1:1"), QStringLiteral("2:0:0")}));
    EXPECT_GT(changes, 0);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rg);
    EXPECT_FALSE(rm);
    EXPECT_EQ(rb.get(), b);
    EXPECT_EQ(card.ChildCount(), 1);

    // Grouping frees the grouped objects (the group holds copies);
    // ungrouping frees the group.
    TOV_CardObject* c = Plain(&card, R(50, 1, 5, 5));
    TRef<TOV_CardObject> rc(c);
    TOV_CardObjectGroup* group = card.GroupObjects(TOV_CardObjectList({b, c}));
    ASSERT_TRUE(group);
    EXPECT_FALSE(rb);
    EXPECT_FALSE(rc);
    EXPECT_EQ(card.ChildCount(), 1);
    TRef<TOV_CardObject> rgroup(group);
    TRef<TOV_CardObject> member(group->ChildAt(1));
    EXPECT_TRUE(card.UngroupObject(group));
    EXPECT_FALSE(rgroup);
    EXPECT_TRUE(member) << "its members stay, on the card";
    EXPECT_EQ(card.ChildCount(), 2);
    EXPECT_EQ(card.ChildAt(1), member.get());
    EXPECT_FALSE(card.UngroupObject(member.get())) << "no group";

    // A layout that becomes a copy of another frees its card, announced.
    TOV_CardLayout layout;
    Plain(layout.CardCanvas(), R(1, 1, 1, 1));
    TRef<TOV_CardCanvas> oldCard(layout.CardCanvas());
    TRef<TOV_CardObject> oldObject(layout.CardCanvas()->ChildAt(0));
    TOV_CardObject* announced = nullptr;
    QObject::connect(layout.CardCanvas()->Notifier(), &TCardNotifier::objectAboutToBeRemoved,
                     [&announced](TOV_CardObject* o) { announced = o; });
    TOV_CardLayout other;
    layout.SetCardLayout(&other);
    EXPECT_NE(announced, nullptr);
    EXPECT_FALSE(oldCard);
    EXPECT_FALSE(oldObject);
    // The store announces a layout that goes and clears the handles to it.
    TOV_CardLayout* stored = store.AddLayout("Going");
    TRef<TOV_CardLayout> held(stored);
    QString going;
    QObject::connect(&store, &TCardStore::layoutAboutToBeRemoved,
                     [&going, &held](TOV_CardLayout* l) { going = held ? l->Name() : QString(); });
    store.RemoveLayout(stored);
    EXPECT_EQ(going, QStringLiteral("Going"));
    EXPECT_FALSE(held);
}

TEST_F(CardObjects, ObjectUnderAPointIsTheTopmostAndNeverTheCard)
{
    TOV_CardCanvas card(R(0, 0, 90, 50));
    EXPECT_EQ(card.GetObjectAt(QPointF(5, 5), QTransform(), false, true), nullptr);
    auto* group = new TOV_CardObjectGroup(&card, R(10, 10, 40, 20));
    card.AddChild(group);
    TOV_CardObject* member = Plain(group, R(0, 0, 10, 10));
    TOV_CardObject* above = Plain(&card, R(45, 25, 10, 10));
    EXPECT_EQ(card.GetObjectAt(QPointF(15, 15), QTransform(), false, false), group);
    EXPECT_EQ(card.GetObjectAt(QPointF(15, 15), QTransform(), false, true), member);
    EXPECT_EQ(card.GetObjectAt(QPointF(47, 27), QTransform(), false, false), above);
    EXPECT_EQ(card.GetObjectAt(QPointF(80, 45), QTransform(), false, false), nullptr);
    // Preferring selected objects: the unselected group does not answer.
    EXPECT_EQ(card.GetObjectAt(QPointF(15, 15), QTransform(), true, false), nullptr);
    group->SetSelected(true);
    EXPECT_EQ(card.GetObjectAt(QPointF(15, 15), QTransform(), true, false), group);
}

TEST_F(CardObjects, HitTestFindsHandlesOfTurnedObjects)
{
    TOV_CardCanvas card(R(0, 0, 90, 50));
    TOV_CardObject* o = Plain(&card, R(10, 10, 40, 20));
    QPointF at;
    THitTestRegion hit = htNone;
    ASSERT_TRUE(o->HitTest(QPointF(50.8, 9.3), at, hit));
    EXPECT_EQ(hit, htRTHandle);
    EXPECT_EQ(at, QPointF(50, 10));
    ASSERT_TRUE(o->HitTest(QPointF(30, 20), at, hit));
    EXPECT_EQ(hit, htObjArea);
    EXPECT_EQ(at, QPointF(30, 20));
    EXPECT_FALSE(o->HitTest(QPointF(60, 45), at, hit));
    // Turned by 90 degrees about its centre (30, 20): the top-right corner
    // lies at (40, 40).
    o->SetAngle(90);
    ASSERT_TRUE(o->HitTest(QPointF(40.5, 39.5), at, hit));
    EXPECT_EQ(hit, htRTHandle);
    EXPECT_NEAR(at.x(), 40, 1e-4);
    EXPECT_NEAR(at.y(), 40, 1e-4);
}

TEST_F(CardObjects, PlaceholdersTranslateBetweenFieldsAndCaptions)
{
    BuildCardFieldListsFrom({"FIRSTNAME", "SURNAME", "FIRSTNAME"});
    EXPECT_EQ(CardFieldIds(), QStringList({"FIRSTNAME", "SURNAME"}));
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {{"Dear [FIRSTNAME]!", "Dear [First name]!"},
                 {"[firstname] [SURNAME]", "[First name] [Last name]"},
                 {"[UNKNOWN] and []", "[UNKNOWN] and []"},
                 {"open [FIRSTNAME", "open [FIRSTNAME"},
                 {"Grüße [SURNAME] ★", "Grüße [Last name] ★"}};
    for (const auto& c : cases) {
        EXPECT_EQ(CardIdsToCaptions(QString::fromUtf8(c.stored)), QString::fromUtf8(c.shown)) << c.stored;
        if (QString::fromUtf8(c.stored) != QLatin1String("[firstname] [SURNAME]")) {
            EXPECT_EQ(CardCaptionsToIds(QString::fromUtf8(c.shown)), QString::fromUtf8(c.stored)) << c.shown;
        }
    }
}

TEST_F(CardObjects, CopiesKeepFieldNamesAfterALanguageSwitch)
{
    TOV_CardCanvas card(R(0, 0, 90, 50));
    auto* text = TOV_CardTextObject::CreateText(2, 3, QStringLiteral("Dear [First name]"),
                                                QStringLiteral("Liberation Sans"), 12, {}, 0xFF0000FFu, taCenter);
    card.AddChild(text);
    text->SetAngle(90);
    ASSERT_EQ(text->EText(), QStringLiteral("Dear [FIRSTNAME]"));
    SwitchLanguage("DE");
    BuildCardFieldLists();
    std::unique_ptr<TOV_CardObject> copy(text->CreateCopy(nullptr));
    auto* t = dynamic_cast<TOV_CardTextObject*>(copy.get());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->EObjType(), ovCardTextField);
    EXPECT_EQ(t->EText(), QStringLiteral("Dear [FIRSTNAME]"));
    EXPECT_EQ(t->EDispText(), QStringLiteral("Dear [Vorname]"));
    EXPECT_EQ(t->Angle(), 90);
    EXPECT_EQ(t->EFontColor(), 0xFF0000FFu);
    EXPECT_EQ(t->EAlignment(), taCenter);
}

TEST_F(CardObjects, NewTextsAreSizedToTheirTextAndSettersIgnoreNoChange)
{
    const QSizeF measured = TOV_CardTextObject::MeasureText(QStringLiteral("Table"), QStringLiteral("Liberation Sans"),
                                                            12, {});
    std::unique_ptr<TOV_CardTextObject> t(TOV_CardTextObject::CreateText(
        4, 5, QStringLiteral("Table"), QStringLiteral("Liberation Sans"), 12, {}, 0xFF000000u, taLeftJustify));
    EXPECT_EQ(t->EObjType(), ovCardText);
    EXPECT_FLOAT_EQ(t->ERect().Width, float(std::nearbyint(measured.width()) + 1));
    EXPECT_FLOAT_EQ(t->ERect().Height, float(std::nearbyint(measured.height()) + 1));
    // 12 pt text is about 4.2 mm high and "Table" about 10 mm wide.
    EXPECT_GT(measured.height(), 3.5);
    EXPECT_LT(measured.height(), 6.0);
    EXPECT_GT(measured.width(), 7.0);
    EXPECT_LT(measured.width(), 14.0);

    TOV_CardCanvas card(R(0, 0, 90, 50));
    card.AddChild(t.get());
    int changes = 0;
    QObject::connect(card.Notifier(), &TCardNotifier::changed, [&changes] { ++changes; });
    t->SetEFontSize(0);
    t->SetEFontSize(12);
    t->SetEFontName(QStringLiteral("Liberation Sans"));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(t->EFontSize(), 12);
    t->SetEFontSize(20);
    EXPECT_EQ(changes, 1);
    card.RemoveChild(t.get());
}

TEST_F(CardObjects, SelectionHandlesKeepTheirPixelSizeAtEveryZoom)
{
    for (const double zoom : {0.25, 1.0, 4.0}) {
        TOV_CardCanvas card(R(0, 0, 90, 50));
        TOV_CardObject* o = AddTestText(&card, R(20, 10, 20, 10), QString());
        o->SetSelected(true);
        QImage picture(1600, 900, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
        QPainter g(&picture);
        const double scale = 96 / 25.4 * zoom;
        g.scale(scale, scale);
        card.DrawGPObject(g, 0, 0, true);
        g.end();
        picture.save(CardPicturesFolder() + QStringLiteral("/card_handles_%1.png").arg(int(zoom * 100)));
        // The bottom-right handle: a black square of 7 pixels around the corner.
        const int cx = int(std::round(40 * scale)), cy = int(std::round(20 * scale));
        int run = 0;
        for (int x = cx - 6; x <= cx + 6; ++x)
            if (qGray(picture.pixel(x, cy)) < 40)
                ++run;
        EXPECT_EQ(run, 7) << zoom;
    }
}

TEST_F(CardObjects, TransformsPutTurnedMembersOfGroupsOnTheCard)
{
    TOV_CardCanvas card(R(0, 0, 90, 50));
    auto* group = new TOV_CardObjectGroup(&card, R(10, 10, 40, 20));
    card.AddChild(group);
    group->SetAngle(180);
    TOV_CardObject* member = Plain(group, R(0, 0, 10, 10));
    // The group turns about its centre (30, 20): the member's corner (0, 0)
    // lies at the group's far corner.
    const QPointF p = member->GetTransform().map(QPointF(0, 0));
    EXPECT_NEAR(p.x(), 50, 1e-4);
    EXPECT_NEAR(p.y(), 30, 1e-4);
    EXPECT_EQ(member->ETopLeft(), (TPointF{10, 10}));
    EXPECT_EQ(member->GetParentGroup(), &card);
}

} // namespace
