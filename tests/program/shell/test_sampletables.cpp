// The tables of the sample event as ov opens it: every tile of a table has
// its size, and a table's white top lies inside the outline its tiles draw.
// The head table's picture goes into the build folder's pictures/.

#include "roomprogramenv.h"

#include "rooms/segment.h"
#include "rooms/table.h"

namespace {

class SampleTablesTest : public RoomProgramTest {};

TEST_F(SampleTablesTest, TheSamplesTablesStandInTheirOutlines)
{
    OvWithSample();
    TOV_Table* head = nullptr;
    for (int i = 0; i < Rooms()->Count(); ++i) {
        QList<TOV_Object*> tables;
        RoomAt(i)->GetTables(tables);
        for (TOV_Object* obj : tables) {
            auto* table = dynamic_cast<TOV_Table*>(obj);
            ASSERT_TRUE(table);
            const std::string name = RoomAt(i)->EName().toStdString() + " / " + table->EDisplayName().toStdString();
            if (table->EName() == QLatin1String("Head table"))
                head = table;
            QRect outline;
            int sizeless = 0;
            for (int k = 0; k < table->SegmentCount(); ++k) {
                const TTableSegment* seg = table->SegmentAt(k);
                if (seg->FDrawType != sdtImage)
                    continue;
                sizeless += seg->FRect.width <= 0 || seg->FRect.height <= 0 ? 1 : 0;
                if (!seg->IsSeat())
                    outline |= QRect(seg->FRect.x, seg->FRect.y, seg->FRect.width, seg->FRect.height);
            }
            EXPECT_EQ(sizeless, 0) << name << ": tiles without a size";
            for (int k = 0; k < table->SegmentCount() && !outline.isNull(); ++k) {
                const TTableSegment* seg = table->SegmentAt(k);
                if (seg->FDrawType == sdtFillRect) {
                    EXPECT_TRUE(
                        outline.contains(QRect(seg->FRect.x, seg->FRect.y, seg->FRect.width, seg->FRect.height)))
                        << name << ", top " << k;
                }
            }
        }
    }
    ASSERT_TRUE(head);

    // The head table as the room designer shows it.
    ASSERT_TRUE(Run(QStringLiteral("ROOM_DESIGNER")));
    TRoomWindow* window = FirstWindowShowing(dynamic_cast<TOV_Group*>(head->GetTopGroup()));
    ASSERT_TRUE(window);
    TRoomCanvas* canvas = window->Canvas();
    canvas->SetZoomFactor(100);
    canvas->ClearSelection();
    QApplication::processEvents();
    TXYWH r;
    head->GetObjectWorldRect(r);
    const QRect box = canvas->ViewToScreen(QRect(r.x, r.y, r.width, r.height)).adjusted(-30, -30, 30, 30);
    const QString dir = QStringLiteral(OV_BINARY_DIR "/pictures");
    QDir().mkpath(dir);
    EXPECT_TRUE(canvas->grab(box).save(dir + QStringLiteral("/sample_head_table.png")));
}

} // namespace
