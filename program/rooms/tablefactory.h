#pragma once
// TOV_TableFactory builds every table kind from a few counts: rectangular,
// beer-tent, seminar, round and oval, L- and U-shaped tables, seat rows, dance
// floors and custom tables from the table designer. The counts are stored in
// the table (TTableParams) so that a resize can rebuild it in whole cells and
// quarter turns and mirroring survive the rebuild.
//
// Cells are 60 by 60 units (seminar tables: 70, desk sections 140). Built
// objects stand at (0, 0) without parent; the caller owns them.
//
// Counts may come from files and forms, so every builder caps them
// (MaxTableCount cells or seats per side, MaxSeatRowGap units per gap,
// MaxTableDiameter units) before it lays a single segment.

#include "rooms/table.h"

#include <QByteArray>
#include <QString>

class IDancefloor;

inline constexpr int MaxTableCount = 100;
inline constexpr int MaxSeatRowGap = 600;
inline constexpr int MaxTableDiameter = 6000;

// A count, gap or diameter from outside, brought into 0..limit.
int CapTableCount(int value, int limit = MaxTableCount);

class TOV_TableFactory {
public:
    TOV_Table* CreateRectTable(int length_v, int length_h, int seats_l, int seats_t, int seats_r, int seats_b,
                               const QString& table_img, int rotate, int mirror, bool bCircSeats);
    TOV_Table* CreateBeerTentTable(int length_h, int seats_t, int seats_b, const QString& table_img, int rotate,
                                   int mirror, bool bCircSeats);
    TOV_Table* CreateSeminarTable(int length_h, int length_v, int seats_t, int seats_l, int seats_b, int seats_r,
                                  const QString& table_img, int rotate, int mirror, bool bCircSeats);
    // diameter 0: the circle on which the seats stand side by side.
    TOV_Table* CreateRoundTable(int seats, int diameter, const QString& table_img, bool bCircSeats);
    TOV_Table* CreateEllipticTable(int seats, int diameterx, int diametery, const QString& table_img, bool bCircSeats);
    TOV_Table* CreateLTable(int seats_h, int seats_v, int seats_bottom, int seats_right, const QString& table_img,
                            int rotate, int mirror, bool bCircSeats);
    TOV_Table* CreateUTable(int seats_h, int seats_v, int seats_h2, int table_width, const QString& table_img,
                            bool bNoEndSeat, bool bNoInnerSeats, int rotate, int mirror, bool bCircSeats);
    TOV_Table* CreateSeatRow(int seats_h, int seats_v, int seats_distance_h, int seats_distance_v,
                             const QString& table_img, int rotate, int mirror, bool bCircSeats);
    // A dance floor (TOV_Dancefloor) of length_h by length_v tiles; nullptr
    // when no dance-floor maker is installed (tableservices.h).
    TOV_Object* CreateDancefloor(int length_h, int length_v, const QString& img, int rotate, int mirror);
    // The first object of the XML text as the event reader builds it; nullptr
    // when the text holds none or no reader is installed.
    TOV_Object* CreateFromXML(const QByteArray& xmltext);
    // A tsCUSTOM table from a table design; nullptr (after the message
    // TE_SAVE_CONTAINS_TABLES) when the design holds a table.
    TOV_Table* CreateCustomTable(TOV_Object* obj);
    // Rebuilds the table for the size the user drags to, in whole cells;
    // false when the drag is less than a cell or the kind cannot be resized.
    // The first call of a gesture keeps the table's guests in its
    // ResizeGuestList.
    bool ResizeTable(TOV_Table* table, int tablewidth, int tableheight);
    bool ResizeDancefloor(IDancefloor* table, int tablewidth, int tableheight);

    // ---- Steps shared by the builders ---------------------------------------------
    static void AddEdgeSeats(TOV_Table* table);
    static void AddSquareEdgeSeats(TOV_Table* table);
    static void AddBenchSeats(TOV_Table* table);
    static void ApplyCreationOrientation(TOV_Table* table);
    static void ApplyDancefloorOrientation(IDancefloor* floor);
    static void GrowSeminarParams(TTableParams& p, int dh, int dv);
    static void GrowTableParams(TTableParams& p, int dh, int dv);
    static void GrowDancefloorParams(TTableParams& p, int dh, int dv);
    static void ClampUShapeParams(TTableParams& p);
    // True when obj is a table or holds one through object groups and
    // segment objects.
    static bool ContainsTable(TOV_Object* obj);
    static void CollectDesignSegments(TOV_Object* obj, TOV_Table* table);
    static void AddDesignSeats(TOV_Table* table);

private:
    // The common start: a table over (0, 0, width, height) with the style,
    // round-seat flag, kind and the style name in its creation parameters.
    TOV_Table* StartTable(int width, int height, const QString& table_img, TTableShape shape, bool bCircSeats,
                          int rotate, int mirror);
    static void AddSideSeats(TOV_Table* table, bool bSquare);
    // Rebuilds a table of the kind from p.
    TOV_Table* RebuildTable(TTableShape shape, const TTableParams& p, bool bCircSeats);
    IDancefloor* BuildDancefloor(int length_h, int length_v, const QString& img, int rotate, int mirror);
};

// The program's one factory (it holds no state).
TOV_TableFactory& TableFactory();
