// The XML form of roles: one role element, the role-config section, role
// files and the role part of event files. Reading goes through the event
// file reader (eventparser.cpp).

#include "event/eventparser.h"
#include "event/role.h"
#include "event/roleimage.h"
#include "foundation/ovexceptions.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/pathutils.h"
#include "platform/atomicfile.h"
#include "platform/folders.h"
#include "rooms/roomxml.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

namespace {

// Roles files larger than this are not read.
constexpr qint64 MaxRolesFileSize = 64LL * 1024 * 1024;

// The trailing blank lets attributes be strung together; the caller cuts the last one off before
// closing the tag.
QByteArray Attr(const char* name, const QString& value)
{
    return QByteArray(name) + "=\"" + XmlEscapeUtf8(value) + "\" ";
}

} // namespace

void TOV_Role::WriteXML(QIODevice& textfile, bool bUserDefOnly)
{
    if (bUserDefOnly && FRoleType != rtUserdefRole)
        return;
    QByteArray start = "<role ";
    start += Attr("id", QString::number(FRoleId));
    start += Attr("image-id", QString::number(FImageId));
    // A translated system role stores its RoleLitid with the translate mark; any other role stores
    // the name itself and no mark.
    if (FRoleType == rtSystemRole && FTranslate) {
        start += Attr("name", RoleLitid());
        start += Attr("translate", QStringLiteral("true"));
    } else {
        start += Attr("name", RoleName());
    }
    start.chop(1);
    start += '>';
    // No line end is written yet, so a role without info text or members stays on one line, its
    // end tag right after the start tag.
    WriteXmlBytes(textfile, start);
    const QString info = RoleInfo();
    if (!info.isEmpty()) {
        WriteXmlLine(textfile, QByteArray());
        WriteXmlLine(textfile, "<role-infotext>" + XmlEscapeTextUtf8(info) + "</role-infotext>");
    }
    // Members are written as ids only. A group holding roles 12 and 15 gets two member-role lines,
    // and a role that is no group gets none.
    const QList<TOV_Role*> members = IsGroup() ? GetSubRoleList() : QList<TOV_Role*>();
    if (!members.isEmpty()) {
        WriteXmlLine(textfile, QByteArray());
        for (TOV_Role* m : members)
            WriteXmlLine(textfile, "<member-role id=\"" + QByteArray::number(m->RoleID()) + "\"/>");
    }
    WriteXmlLine(textfile, "</role>");
}

// The section tags are written even when the filter skips every role, so the section is always
// present.
void TOV_RoleList::WriteXML(QIODevice& textfile, bool bUserDefOnly)
{
    WriteXmlLine(textfile, "<role-config>");
    for (const auto& r : FRoleColl)
        r->WriteXML(textfile, bUserDefOnly);
    WriteXmlLine(textfile, "</role-config>");
}

// The two flags differ on purpose: images up to id 255 are left out and 256 is written, while
// roles of every type are written.
void TRoleConfig::WriteUserConfig(QIODevice& textfile)
{
    FRoleImageList->WriteXML(textfile, true);
    FRoleList->WriteXML(textfile, false);
}

void TRoleConfig::SaveRoleConfig(const QString& configfile)
{
    // The whole document is built in memory first, so an exception from either section leaves the
    // file on disk untouched.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteXmlLine(buffer, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    WriteXmlLine(buffer, "<orvanel-roles>");
    FRoleImageList->WriteXML(buffer, false);
    FRoleList->WriteXML(buffer, false);
    WriteXmlLine(buffer, "</orvanel-roles>");
    QString error;
    if (!ov::WriteFileAtomically(configfile, buffer.data(), &error))
        throw EInOutError(error);
}

bool TRoleConfig::ReadSystemRoleConfigXML()
{
    return ReadSystemRoleConfigXML(ConfigFilePath(QStringLiteral("roles_pro.xml")));
}

bool TRoleConfig::ParseRoleFile(const QString& configfile, QString* error)
{
    // Checked before readAll, which loads the whole file into memory. This refusal reaches only
    // the caller's error text, while the failures below are logged too.
    if (!ov::IsRegularFileWithin(configfile, MaxRolesFileSize)) {
        if (error)
            *error = LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("ROLE_FILE_UNREADABLE"),
                                      QStringLiteral("ROLE_FILE_UNREADABLE %s"), {configfile});
        return false;
    }
    QFile f(configfile);
    QString why;
    // Parsing runs only when the file opened. A failed open therefore leaves the reason empty, and
    // the file's own error text is used instead.
    const bool read = f.open(QIODevice::ReadOnly) && ParseRoleConfigXml(this, f.readAll(), &why);
    if (!read) {
        if (why.isEmpty())
            why = f.errorString();
        const QString key = QStringLiteral("ROLE_FILE_ERROR %s %s");
        LogText(LocalizedTextFmt(QStringLiteral("LOG_MESSAGES"), key, key, {configfile, why}));
        if (error)
            *error = why;
    }
    return read;
}

bool TRoleConfig::ReadSystemRoleConfigXML(const QString& configfile)
{
    // A missing file is no parse error: the existence test stops before ParseRoleFile, so nothing
    // is logged. ResolveRoleConfig runs in either case, also after a failed read, and the result
    // tells only whether the file was read.
    const bool read = QFileInfo::exists(configfile) && ParseRoleFile(configfile, nullptr);
    ResolveRoleConfig();
    return read;
}
