#pragma once
// The program's answers to the layout library's questions while it lays a
// report out: the path of a named picture, the data of a picture it does not
// have (an external picture file or a room or table drawn for the report),
// and the configuration of a font it lacks. The main window hooks them into
// the library's binding when the library is loaded.
//
// Picture names come from report templates, so they are confined to the
// program's and the user's image folders; pictures handed over as JPEG
// copies get their own names in a private folder of this run.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>

class TOVLayoutDLL;
class TTruetypeFontMap;

// Registers the resolvers with the library (its initialisation hook) after
// sending it the empty font configuration.
void OnLayoutEngineInitialize(TOVLayoutDLL* sender);
// Gives the font map the font resolver asks (made when first needed); none
// or nullptr: no fonts are offered.
using TFontMapProvider = std::function<const TTruetypeFontMap*()>;
void SetResolverFontMap(TFontMapProvider provider);
// Draws a room object ("ROOM_<i>[:TABLE_<j>][|options]") for a report; a
// null image when there is nothing to draw. Set by the report windows, with
// their main window's event.
using TRoomObjectRenderer = std::function<QImage(const QString& objectId)>;
void SetRoomObjectRenderer(TRoomObjectRenderer renderer);

// The callbacks themselves (the library's calling convention).
extern "C" {
int ResolveImageData(const char* objectid, const char* source);
const char* ResolveImagePath(const char* folder, const char* language, const char* name, const char* formats);
int ResolveFont(const char* family, int weight, unsigned char italic);
}

// What the callbacks compute, without the library:
// the path of picture `name` of image folder `folder`, or of its JPEG copy
// (empty when the name is refused);
QString ResolvedImagePath(const QString& folder, const QString& name);
// the file of a picture a laid-out report names, for the preview and the
// printer: a picture of an image folder, or an external picture file inside
// the image folders (empty: none);
QString ResolvedPicturePath(const QString& folder, const QString& name);
// the JPEG bytes of the picture an object id asks for (empty: none);
QByteArray ResolvedImageData(const QString& objectId, const QString& source);
// the one-font configuration sent for a font request (empty: none).
QString ResolvedFontConfig(const QString& family, int weight, bool italic);
// The private folder of this run's JPEG copies.
QString TempJpegFolder();
