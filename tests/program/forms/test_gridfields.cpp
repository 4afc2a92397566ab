// The grid field: columns bound to comma lists, the details of a row edited
// in a prompt and written back to the form's data.

#include "formstestenv.h"

#include "controls/ovstringgrid.h"
#include "dynforms/gridfields.h"

namespace {

class GridFieldTest : public FormsTest {
protected:
    // Members are destroyed in reverse order, so the data set goes before the frame that shows it.
    // This relies on the frame letting go of a freed data set.
    std::unique_ptr<TdynamicFrame> frame;
    TGenericDataSet data;

    // Builds a new frame on each call and frees the old one, so a grid pointer from an earlier
    // call is no longer valid and must be fetched again. Gives null if G is not a grid.
    TFormField_Grid* grid()
    {
        frame = build(R"(<form><PAGE id="P" description="P">
            <field id="G" type="GRID" width="300" height="120" detail-prompt="ROWEDIT"/>
            <column id="A" description="Name" width="120"/>
            <column id="B" description="Seat"/>
            </PAGE></form>)");
        frame->SetDataSet(&data);
        return dynamic_cast<TFormField_Grid*>(frame->GetField("G"));
    }
};

TEST_F(GridFieldTest, ColumnsAreFieldsOfTheirOwn)
{
    data.SetField("A", "Anna,Ben,Clara");
    data.SetField("B", "1,2");
    TFormField_Grid* g = grid();
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(frame->BuildErrors().isEmpty());
    ASSERT_EQ(g->ColumnCount(), 2);
    EXPECT_EQ(g->ColumnNameAt(1), "B");
    EXPECT_EQ(g->ColumnAt(2), nullptr);
    EXPECT_EQ(g->ColumnNameAt(-1), "");
    TOVStringGrid* sg = g->FControl->StringGrid1;
    // The longest list sets the number of rows: A has three items and B two, so the last cell of B
    // stays empty. Cell takes the column first, then the row.
    EXPECT_EQ(sg->rowCount(), 3);
    EXPECT_EQ(sg->Cell(1, 1), "2");
    EXPECT_EQ(sg->Cell(1, 2), "");
    EXPECT_EQ(sg->horizontalHeaderItem(0)->text(), "Name");
    EXPECT_EQ(sg->columnWidth(0), 120);

    data.SetField("A", "");
    data.SetField("B", "");
    g = grid();
    // Even with empty lists, one blank row remains.
    EXPECT_EQ(g->FControl->StringGrid1->rowCount(), 1);
}

TEST_F(GridFieldTest, RowDetailsReachTheFormData)
{
    data.SetField("A", "Anna,Ben");
    data.SetField("B", "1,2");
    TFormField_Grid* g = grid();
    // Cancelled: nothing changes.
    prompts.queueForm(false);
    EXPECT_FALSE(g->EditRowDetails(1));
    prompts.queueForm(true, {{"A", "Benjamin"}, {"B", "7"}});
    ASSERT_TRUE(g->EditRowDetails(1));
    ASSERT_EQ(prompts.formPrompts().size(), 2);
    const auto& asked = prompts.formPrompts().back();
    EXPECT_EQ(asked.formId, "ROWEDIT");
    // The prompt opens with the row's current values: row 1, counted from 0, holds "Ben".
    EXPECT_TRUE(asked.values.contains(QPair<QString, QString>("A", "Ben")));
    EXPECT_EQ(g->FControl->StringGrid1->Cell(0, 1), "Benjamin");
    // Just the second item of each list is replaced; the first row keeps its place.
    EXPECT_EQ(frame->LocalFormData()->GetField("A"), "Anna,Benjamin");
    EXPECT_EQ(frame->LocalFormData()->GetField("B"), "1,7");
    frame->ApplyData()->trigger();
    EXPECT_EQ(data.GetField("B"), "1,7");
    // A row out of range or a grid without a details form asks nothing.
    EXPECT_FALSE(g->EditRowDetails(5));
    g->FDetailsPrompt.clear();
    EXPECT_FALSE(g->EditRowDetails(0));
    // Still the two prompts from above, the cancelled one included.
    EXPECT_EQ(prompts.formPrompts().size(), 2);
}

TEST_F(GridFieldTest, Picture)
{
    data.SetField("A", "Anna Berger,Ben Berger,\"Clara von Stein\",David Roth");
    data.SetField("B", "1,2,,4");
    grid();
    frame->show();
    SaveFormPicture(*frame, "field_grid");
    // The empty third item must survive; without it, the 4 would slip from David's row to Clara's.
    EXPECT_EQ(frame->GetField("B")->GetData(), "1,2,,4");
}

TEST_F(GridFieldTest, ColumnOutsideAGridIsReported)
{
    frame = build(R"(<form><PAGE id="P" description="P"><column id="A"/></PAGE></form>)");
    // A column needs a grid to belong to. The form still builds and notes one error.
    EXPECT_EQ(frame->BuildErrors().size(), 1);
}

} // namespace
