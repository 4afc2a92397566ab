// Every writer of the program's XML vocabulary against random texts with
// every kind of character: what is written reads back equal. Event files,
// room files, object XML (the object library and the clipboard), data sets
// and roles files.

#include "eventtestenv.h"

#include "../randomtext.h"

#include "event/reportlist.h"
#include "event/roomreader.h"
#include "foundation/dataset.h"
#include "rooms/roomxmlreader.h"
#include "rooms/seat.h"
#include "rooms/table.h"
#include "rooms/tablefactory.h"

#include <QSet>

namespace {

class WriterTest : public EventTest {
protected:
    void SetUp() override
    {
        EventTest::SetUp();
        shippedConfig();
        programRoles();
    }

    // Names that differ without regard to case (fields, groups and roles
    // compare their names so), none empty or starting with "_".
    QStringList uniqueNames(RandomTexts& random, int count)
    {
        QStringList names;
        QSet<QString> seen;
        // The names a plan gives its fields, and names a reader could take
        // for something else.
        for (const char* n : {"1_DATE", "br", "Field", "x y", "a:b", "ÄNDERUNG", "-x", ".x", "xml"}) {
            names << QString::fromUtf8(n);
            seen << QString::fromUtf8(n).toCaseFolded();
        }
        while (names.size() < count) {
            const QString n = random.NextName();
            if (!seen.contains(n.toCaseFolded())) {
                seen << n.toCaseFolded();
                names << n;
            }
        }
        return names;
    }

    // Random field values on a data set; the fields it has afterwards.
    QList<QPair<QString, QString>> fill(TGenericDataSet* ds, const QStringList& names, RandomTexts& random)
    {
        QList<QPair<QString, QString>> fields;
        for (const QString& name : names) {
            QString value = random.Next();
            if (value.isEmpty())
                value = u'v';
            ds->SetFieldInternal(name, value);
            fields.append({name, value});
        }
        return fields;
    }

    void expectFields(TGenericDataSet* ds, const QList<QPair<QString, QString>>& fields, const char* where)
    {
        for (const auto& [name, value] : fields) {
            bool found = false;
            EXPECT_EQ(ds->GetField(name, found), value) << where << ": " << name.toStdString();
            EXPECT_TRUE(found) << where << ": " << name.toStdString();
        }
    }

    // A table with random texts in every text the reader takes back; hints
    // hold no zero character ("\z" in a hint reads as nothing).
    struct ObjectTexts {
        QString name, label, description, category, hint;
    };
    ObjectTexts objectTexts(RandomTexts& random)
    {
        ObjectTexts t{random.Next(), random.Next(), random.Next(), random.Next(), random.Next()};
        t.hint.remove(QChar(0));
        return t;
    }
    TOV_Table* table(TOV_Object* parent, const ObjectTexts& t)
    {
        TOV_Table* tab = TableFactory().CreateRoundTable(4, 0, "rctable2", false);
        if (parent)
            parent->AddChild(tab);
        tab->SetEName(t.name);
        tab->SetELabel(t.label);
        tab->SetEDescription(t.description);
        tab->SetECategory(t.category);
        tab->SetEHint(t.hint);
        return tab;
    }
    void expectTexts(TOV_Object* obj, const ObjectTexts& t)
    {
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(obj->EName(), t.name);
        EXPECT_EQ(obj->ELabel(), t.label);
        EXPECT_EQ(obj->EDescription(), t.description);
        EXPECT_EQ(obj->ECategory(), t.category);
        EXPECT_EQ(obj->RawHint(), t.hint);
    }
};

// The event file: the event's fields, plan and budget, groups and their
// fields, guests and their fields, rooms with their names and objects,
// reports with their data; every name and value a random text.
TEST_F(WriterTest, EventFileCarriesEveryText)
{
    RandomTexts random(20240601);
    newEvent();
    const QStringList names = uniqueNames(random, 60);
    const auto eventFields = fill(event.get(), names, random);
    const auto planFields = fill(event->EventPlanData(), names.mid(0, 20), random);
    const auto budgetFields = fill(event->EventBudgetData(), names.mid(20, 20), random);

    QList<QPair<QString, QList<QPair<QString, QString>>>> groups;
    for (int i = 0; i < 8; ++i) {
        const QString id = QString::number(i) + u'|' + random.Next(8);
        TOV_GuestGroup* g = event->GroupList()->GetOrCreateGroup(id);
        groups.append({id, fill(g->GroupData(), names.mid(i * 5, 10), random)});
    }
    QList<QList<QPair<QString, QString>>> guests;
    for (int i = 0; i < 20; ++i) {
        TOV_Guest* g = event->AddNewGuest();
        g->GuestData()->SetField("FIRSTNAME", random.Next());
        g->GuestData()->SetField("SURNAME", random.Next());
        guests.append(fill(g->GuestData(), names.mid(i, 12), random));
        guests.last().append({"FIRSTNAME", g->GuestData()->GetField("FIRSTNAME")});
        guests.last().append({"SURNAME", g->GuestData()->GetField("SURNAME")});
        guests.last().removeIf([](const auto& f) { return f.second.isEmpty(); });
    }
    QList<QString> roomNames;
    QList<ObjectTexts> tableTexts;
    for (int i = 0; i < 3; ++i) {
        roomNames << random.Next();
        TOV_Group* room = event->RoomList()->AddRoomInternal(roomNames.last());
        for (int t = 0; t < 4; ++t) {
            tableTexts << objectTexts(random);
            table(room, tableTexts.last());
        }
    }
    TOV_Report* report = event->ReportList()->AddReportInternal(random.Next(), random.Next());
    const QString reportTemplate = report->TemplateName(), reportDescription = report->Description();
    const auto reportFields = fill(report->FReportData(), names.mid(5, 15), random);

    const QByteArray file = text(event.get());
    WriteFile(program("random.ove"), file);
    EXPECT_EQ(XmlLint(program("random.ove")), "");
    std::unique_ptr<TEventDataset> back = ParseEventBuffer(file, "random.ove");
    EXPECT_TRUE(back->LoadWarnings().isEmpty()) << back->LoadWarnings().join('\n').toStdString();
    expectFields(back.get(), eventFields, "event");
    expectFields(back->EventPlanData(), planFields, "plan");
    expectFields(back->EventBudgetData(), budgetFields, "budget");
    ASSERT_EQ(back->GroupList()->count(), groups.size());
    for (const auto& [id, fields] : groups) {
        TOV_GuestGroup* g = back->GetGroup(id);
        ASSERT_NE(g, nullptr) << id.toStdString();
        EXPECT_EQ(g->EGroupID(), id);
        expectFields(g->GroupData(), fields, "group");
    }
    ASSERT_EQ(back->GuestList()->count(), guests.size());
    for (int i = 0; i < guests.size(); ++i)
        expectFields(back->GuestList()->GuestAt(i)->GuestData(), guests[i], "guest");
    ASSERT_EQ(back->RoomList()->Count(), roomNames.size());
    for (int i = 0; i < roomNames.size(); ++i) {
        EXPECT_EQ(back->RoomList()->RoomNameAt(i), roomNames[i]);
        TOV_Group* room = back->RoomList()->RoomGroupAt(i);
        ASSERT_EQ(room->ChildCount(), 4);
        for (int t = 0; t < 4; ++t)
            expectTexts(room->ChildAt(t), tableTexts[i * 4 + t]);
    }
    ASSERT_EQ(back->ReportList()->Count(), 1);
    EXPECT_EQ(back->ReportList()->ReportAt(0)->TemplateName(), reportTemplate);
    EXPECT_EQ(back->ReportList()->ReportAt(0)->Description(), reportDescription);
    expectFields(back->ReportList()->ReportAt(0)->FReportData(), reportFields, "report");
    // From the first read on the file stays the same (the first read only
    // fits the rooms around their tables and reads segment outlines as
    // opaque).
    const QByteArray second = text(back.get());
    const QByteArray third = text(ParseEventBuffer(second).get());
    EXPECT_TRUE(third == second) << "the third write differs; both are in the test's own folder";
    if (third != second) {
        WriteFile(OwnFile("random.ove.second"), second);
        WriteFile(OwnFile("random.ove.third"), third);
    }
}

// The room file: the room's name, its objects' texts and their metadata.
TEST_F(WriterTest, RoomFileCarriesEveryText)
{
    RandomTexts random(77);
    for (int round = 0; round < 20; ++round) {
        TOV_Group room(nullptr, TXYWH{});
        room.SetEName(random.Next());
        QList<ObjectTexts> texts;
        QList<QList<QPair<QString, QString>>> meta;
        for (int t = 0; t < 3; ++t) {
            texts << objectTexts(random);
            TOV_Table* tab = table(&room, texts.last());
            meta << fill(tab->EnsureMetaData(), uniqueNames(random, 14).mid(8), random);
        }
        const QString file = program(QString("rooms/random%1.ovr").arg(round));
        ASSERT_TRUE(room.SaveRoomData(file));
        EXPECT_EQ(XmlLint(file), "");
        const std::unique_ptr<TOV_Group> back = ParseRoomFile(file);
        EXPECT_EQ(back->EName(), room.EName());
        ASSERT_EQ(back->ChildCount(), 3);
        for (int t = 0; t < 3; ++t) {
            expectTexts(back->ChildAt(t), texts[t]);
            expectFields(back->ChildAt(t)->EMetaData(), meta[t], "metadata");
        }
    }
}

// Object XML as the object library and the clipboard hold it.
TEST_F(WriterTest, ObjectXmlCarriesEveryText)
{
    RandomTexts random(31337);
    for (int round = 0; round < 40; ++round) {
        const ObjectTexts texts = objectTexts(random);
        std::unique_ptr<TOV_Table> tab(table(nullptr, texts));
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        tab->WriteXML(b);
        std::unique_ptr<TOV_Object> copy = ParseObjectXml(b.data());
        expectTexts(copy.get(), texts);
        TRoomReadResult objects = ReadRoomObjects("<objects>" + b.data() + b.data() + "</objects>");
        ASSERT_NE(objects.root, nullptr) << objects.error.toStdString();
        ASSERT_EQ(objects.root->ChildCount(), 2);
        expectTexts(objects.root->ChildAt(1), texts);
    }
}

// A data set's XML form, read where the event's own fields stand and where
// an object's metadata stands.
TEST_F(WriterTest, DataSetsCarryEveryNameAndValue)
{
    RandomTexts random(5);
    const QStringList names = uniqueNames(random, 200);
    for (int round = 0; round < 10; ++round) {
        TGenericDataSet ds;
        const auto fields = fill(&ds, names.mid(round * 19, 30), random);
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        ds.writexml(b);
        std::unique_ptr<TEventDataset> ev = ParseEventBuffer("<orvanel-event version=\"2.0\"><event-data>\r\n" +
                                                             b.data() + "</event-data></orvanel-event>");
        expectFields(ev.get(), fields, "event-data");
        std::unique_ptr<TOV_Object> obj = ParseObjectXml(
            "<table left=\"0\" top=\"0\" width=\"9\" height=\"9\"><METADATA>" + b.data() + "</METADATA></table>");
        ASSERT_NE(obj, nullptr);
        expectFields(obj->EMetaData(), fields, "metadata");
    }
}

// A roles file: role names and info texts, role picture names and files.
TEST_F(WriterTest, RolesFileCarriesEveryText)
{
    RandomTexts random(99);
    TRoleConfig rc(false);
    rc.RoleList()->SetSilent(true);
    TOV_Role* all = rc.AddRole(0, "All", 0, false);
    QList<QPair<QString, QString>> roles;
    for (int id = 300; id < 340; ++id) {
        TOV_Role* r = rc.AddRole(id, QString::number(id) + u'|' + random.Next(), 0, false);
        r->SetRoleInfo(random.Next(40));
        all->AddMemberRole(id);
        roles.append({r->RoleName(), r->RoleInfo()});
    }
    QList<QPair<QString, QString>> images;
    for (int id = 400; id < 420; ++id) {
        TOV_RoleImage* img = rc.AddRoleImage(id, QString::number(id) + u'|' + random.Next(), ritFile, random.Next(),
                                             {});
        ASSERT_NE(img, nullptr);
        images.append({img->ImageName(), img->FileName()});
    }
    const QString file = program("config/random_roles.xml");
    rc.SaveRoleConfig(file);
    EXPECT_EQ(XmlLint(file), "");
    TRoleConfig back(false);
    back.RoleList()->SetSilent(true);
    QString error;
    ASSERT_TRUE(ParseRoleConfigXml(&back, ReadAll(file), &error)) << error.toStdString();
    for (int i = 0; i < roles.size(); ++i) {
        TOV_Role* r = back.FindRoleByID(300 + i);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->RoleName(), roles[i].first);
        EXPECT_EQ(r->RoleInfo(), roles[i].second);
    }
    for (int i = 0; i < images.size(); ++i) {
        TOV_RoleImage* img = back.RoleImageList()->GetImageByID(400 + i);
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->ImageName(), images[i].first);
        EXPECT_EQ(img->FileName(), images[i].second);
    }
}

} // namespace
