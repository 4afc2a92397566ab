// The table library window with the shipped object library beside a room
// window of the sample event: categories, thumbnails, drags into the room,
// favourites stored, renamed and deleted.

#include "librarytestenv.h"

TEST_F(LibraryWindowTest, ShowsTheCategoriesWithTheirThumbnails)
{
    EXPECT_EQ(libwin->windowTitle(), "Object library");
    EXPECT_EQ(libwin->Categories(),
              (QStringList{"ALL", "TABLES_ROUND", "TABLES_RECT", "SEATING", "DANCEFLOORS", "DECORATION", "OWN_TABLES",
                           "FAVORITES"}));
    auto* tabs = libwin->findChild<QTabBar*>("TabControl1");
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->tabText(1), "Round tables");

    // "ALL" lists every object; the columns come from "Library Columns".
    EXPECT_EQ(libwin->CurrentCategory(), "ALL");
    TLibraryListModel* model = libwin->Model();
    EXPECT_EQ(model->rowCount(), library->ObjectCount());
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Name");
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Seats");
    auto* report = libwin->findChild<QTreeView*>("LibraryListView");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->columnWidth(0), 200);
    EXPECT_EQ(report->columnWidth(1), 100);

    showCategory("TABLES_ROUND");
    EXPECT_EQ(model->rowCount(), 6);
    TOV_Object* template8 = library->FindObject("ROUND_TABLE_8");
    const QModelIndex round8 = itemOf("ROUND_TABLE_8");
    ASSERT_TRUE(round8.isValid());
    EXPECT_EQ(model->data(round8, Qt::DisplayRole).toString(), "Round table, 8");
    EXPECT_EQ(model->data(round8.siblingAtColumn(1), Qt::DisplayRole).toString(), "8");
    EXPECT_EQ(model->data(round8, Qt::ToolTipRole).toString(), "Round table, 8 seats");
    // Report view: the small thumbnails; icon view: the large ones. Each
    // shows the table.
    const QImage small = model->data(round8, Qt::DecorationRole).value<QImage>();
    EXPECT_EQ(small.size(), QSize(30, 30));
    EXPECT_GT(colouredPixels(small), 100);
    libwin->SelectObject(library->FindObject("ROUND_TABLE_8"));
    EXPECT_EQ(libwin->SelectedObject(), library->FindObject("ROUND_TABLE_8"));
    EXPECT_GT(colouredPixels(libwin->PreviewImage(QSize(160, 240))), 1000);
    saveLibraryPicture("library_window_details.png");

    libwin->FindAction("LIB_VIEW_ICONS")->trigger();
    const QImage large = model->data(round8, Qt::DecorationRole).value<QImage>();
    EXPECT_EQ(large.size(), QSize(80, 80));
    EXPECT_GT(colouredPixels(large), 1000);
    EXPECT_EQ(libwin->SelectedObject(), library->FindObject("ROUND_TABLE_8"));
    saveLibraryPicture("library_window_icons.png");

    // Shipped objects have no context menu; a category of none is empty.
    EXPECT_EQ(libwin->ContextMenuFor(round8), nullptr);
    showCategory("FAVORITES");
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(libwin->SelectedObject(), nullptr);

    // A category shown for the first time has its thumbnails drawn, the
    // progress bar stepping once per object in each of the two passes.
    auto* progress = libwin->findChild<QProgressBar*>();
    ASSERT_TRUE(progress);
    showCategory("SEATING");
    EXPECT_EQ(progress->maximum(), 2 * library->ObjectCount());
    EXPECT_EQ(progress->value(), progress->maximum());
    EXPECT_FALSE(progress->isVisibleTo(libwin.get()));

    // After a language switch.
    SwitchLanguage("DE");
    libwin->UpdateFormUIL();
    EXPECT_EQ(libwin->windowTitle(), "Objektbibliothek");
    EXPECT_EQ(tabs->tabText(1), "Runde Tische");
    showCategory("TABLES_ROUND");
    EXPECT_EQ(model->data(itemOf("ROUND_TABLE_8"), Qt::DisplayRole).toString(), "Runder Tisch, 8");
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Plätze");
    // Descriptions and hints of the shipped objects follow too.
    EXPECT_EQ(model->data(itemOf("ROUND_TABLE_8"), Qt::ToolTipRole).toString(), "Runder Tisch, 8 Plätze");
    EXPECT_EQ(TLibraryListModel::ColumnText(template8, "DESCRIPTION"), "Runder Tisch für 8 Gäste");
    TOV_Object* plant = library->FindObject("PLANT");
    ASSERT_TRUE(plant);
    EXPECT_EQ(TLibraryListModel::ColumnText(plant, "NAME"), "Pflanze");
    EXPECT_EQ(TLibraryListModel::ColumnText(plant, "DESCRIPTION"), "Topfpflanze");
    EXPECT_EQ(plant->GetHintText(), "Topfpflanze von oben");
}

TEST_F(LibraryWindowTest, ATableDraggedFromTheLibraryIsPlacedInTheRoomAndSeated)
{
    window->SetViewmode(vmRoomDesigner);
    showCategory("TABLES_ROUND");
    TOV_Object* template8 = library->FindObject("ROUND_TABLE_8");
    const QModelIndex item = itemOf("ROUND_TABLE_8");
    ASSERT_TRUE(item.isValid());
    EXPECT_TRUE(libwin->Model()->flags(item) & Qt::ItemIsDragEnabled);

    std::unique_ptr<QMimeData> mime(libwin->Model()->mimeData({item}));
    ASSERT_TRUE(mime);
    EXPECT_TRUE(mime->hasFormat(MimeRoomObject));
    auto* drag = DragObjectAs<TGroupDragObject>(mime.get());
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->SourceType(), dsTableLibrary);
    EXPECT_EQ(drag->Group(), template8);

    // Onto free floor of the first room.
    const QList<TOV_Object*> before = tablesOf(room());
    QPoint floor;
    for (int y = canvas->height() - 40; y > 40 && floor.isNull(); y -= 20)
        for (int x = 60; x < canvas->width() - 60 && floor.isNull(); x += 20) {
            bool free = true;
            for (int dy = -60; dy <= 60 && free; dy += 20)
                for (int dx = -60; dx <= 60 && free; dx += 20)
                    free = canvas->getObjectAt(QPoint(x + dx, y + dy)) == nullptr;
            if (free)
                floor = QPoint(x, y);
        }
    ASSERT_FALSE(floor.isNull());
    EXPECT_TRUE(dropMime(mime.get(), floor));
    const QList<TOV_Object*> after = tablesOf(room());
    ASSERT_EQ(after.size(), before.size() + 1);
    TOV_Object* placed = nullptr;
    for (TOV_Object* t : after)
        if (!before.contains(t))
            placed = t;
    ASSERT_TRUE(placed);
    EXPECT_NE(placed, template8);
    EXPECT_EQ(placed->SeatCount(), 8);
    EXPECT_EQ(library->FindObject("ROUND_TABLE_8"), template8); // the library keeps its template
    EXPECT_FALSE(placed->HasGuests());

    // A guest dropped on the new table in guest placement is seated there.
    window->SetViewmode(vmGuestMode);
    TOV_Guest* guest = nullptr;
    for (TOV_Guest* g : guests())
        if (!g->IsSeated() && !guest)
            guest = g;
    ASSERT_TRUE(guest);
    EXPECT_TRUE(drop(std::make_unique<TGuestDragObject>(guest), centre(placed)));
    ASSERT_TRUE(guest->IsSeated());
    EXPECT_EQ(TOV_Object::FindOutermostTable(guest->Seat()), placed);
    savePicture("library_table_dropped.png");

    // Drags that carry no object (a blank list without columns) do not start.
    EXPECT_EQ(libwin->Model()->mimeData({}), nullptr);
}

TEST_F(LibraryWindowTest, FavouritesAreStoredRenamedAndDeleted)
{
    window->SetViewmode(vmRoomDesigner);
    TOV_Object* table = tablesOf(room()).front();
    const int count = library->ObjectCount();
    const QString file = UserObjectsFilePath();

    // Nothing selected, or the naming cancelled: nothing is stored.
    canvas->ClearSelection();
    EXPECT_EQ(SaveAsFavorite(canvas), nullptr);
    canvas->SelectObject(table, true);
    prompts.queueForm(false);
    EXPECT_EQ(SaveAsFavorite(canvas), nullptr);
    EXPECT_EQ(library->ObjectCount(), count);

    prompts.queueForm(true, {{"QUERYRESULT1", "Family table"}, {"QUERYRESULT2", "Where the family sits"}});
    TOV_Object* fav = SaveAsFavorite(canvas);
    ASSERT_TRUE(fav);
    EXPECT_TRUE(fav->IsUserObject());
    EXPECT_EQ(fav->SeatCount(), table->SeatCount());
    EXPECT_FALSE(fav->HasGuests()); // guests stay in the event
    EXPECT_EQ(library->ObjectCount(), count + 1);
    EXPECT_TRUE(ReadAll(file).contains("Family table"));

    // The visible window listed it under its category and under "ALL".
    TLibraryListModel* model = libwin->Model();
    EXPECT_TRUE(model->IndexOf(fav).isValid()); // "ALL" is the current tab
    showCategory("FAVORITES");
    ASSERT_EQ(model->rowCount(), 1);
    const QModelIndex item = model->index(0, 0);
    EXPECT_EQ(model->data(item, Qt::DisplayRole).toString(), "Family table");
    EXPECT_EQ(model->data(item.siblingAtColumn(2), Qt::DisplayRole).toString(), "Where the family sits");
    EXPECT_FALSE(model->data(item, Qt::DecorationRole).value<QImage>().isNull());

    // An object of two categories is listed under both.
    fav->SetECategory("FAVORITES, TABLES_ROUND");
    showCategory("TABLES_ROUND");
    EXPECT_TRUE(model->IndexOf(fav).isValid());
    showCategory("FAVORITES");

    // Its context menu offers the favourite commands.
    QMenu* menu = libwin->ContextMenuFor(item);
    ASSERT_TRUE(menu);
    QStringList visible;
    for (QAction* a : menu->actions())
        if (a->isVisible())
            visible << a->objectName();
    EXPECT_EQ(visible, (QStringList{"RENAME_FAVORITE", "MODIFY_FAVORITE", "DELETE_FAVORITE", "EDIT_CUSTOMTABLE"}));
    EXPECT_EQ(libwin->SelectedObject(), fav);
    saveLibraryPicture("library_window_favourite.png");

    prompts.queueForm(true, {{"QUERYRESULT", "Our table"}});
    libwin->FindAction("rename_favorite")->trigger();
    EXPECT_EQ(fav->EName(), "Our table");
    EXPECT_EQ(model->data(model->index(0, 0), Qt::DisplayRole).toString(), "Our table");
    EXPECT_TRUE(ReadAll(file).contains("Our table"));
    EXPECT_FALSE(ReadAll(file).contains("Family table"));

    libwin->SelectObject(fav);
    libwin->FindAction("DELETE_FAVORITE")->trigger();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(library->ObjectCount(), count);
    EXPECT_FALSE(ReadAll(file).contains("Our table"));

    // A hidden window is refilled when it shows again.
    libwin->hide();
    prompts.queueForm(true, {{"QUERYRESULT1", "Second table"}});
    TOV_Object* second = SaveAsFavorite(canvas);
    ASSERT_TRUE(second);
    libwin->show();
    EXPECT_TRUE(model->IndexOf(second).isValid());

    // Shipped objects are never deleted by the favourite commands.
    showCategory("TABLES_ROUND");
    libwin->SelectObject(library->FindObject("ROUND_TABLE_6"));
    EXPECT_FALSE(libwin->DeleteFavorite());
    EXPECT_EQ(library->ObjectCount(), count + 1);
}

TEST_F(LibraryWindowTest, ATableDraggedIntoTheEmptyRoomOfANewEventIsPlaced)
{
    // A new event from the shipped template: one room without objects. Its
    // window is a hidden page while the main window grows, as in the shell.
    open(ReadAll(SourceFile("config/templates/default_event_EN.ove")));
    notices.AnnounceList(TGuestNotifier::lnSeatListChanged);
    ASSERT_EQ(window->Room(), room(0));
    ASSERT_TRUE(tablesOf(room()).isEmpty());
    window->hide();
    window->SetViewmode(vmRoomDesigner);
    window->resize(1200, 900);
    window->show();
    QApplication::processEvents();

    // The canvas takes the whole visible part, so a drop anywhere in it lands
    // in the room.
    const QSize viewport = window->ViewportSize();
    EXPECT_GE(canvas->width(), viewport.width());
    EXPECT_GE(canvas->height(), viewport.height());
    std::unique_ptr<QMimeData> mime(libwin->Model()->mimeData({itemOf("ROUND_TABLE_8")}));
    ASSERT_TRUE(mime);
    const QPoint lowerRight(viewport.width() - 150, viewport.height() - 150);
    EXPECT_TRUE(dropMime(mime.get(), lowerRight));
    const QList<TOV_Object*> tables = tablesOf(room());
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(tables.front()->SeatCount(), 8);
    savePicture("library_table_in_new_room.png");

    // Its name is numbered in the user's language.
    auto* table = dynamic_cast<TOV_Table*>(tables.front());
    ASSERT_TRUE(table);
    EXPECT_EQ(table->AutoName(), "Table 1");
    SwitchLanguage("DE");
    EXPECT_EQ(table->AutoName(), "Tisch 1");
}
