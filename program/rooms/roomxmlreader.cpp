// The reader of room-object XML (see roomxmlreader.h).

#include "rooms/roomxmlreader.h"

#include "foundation/dataset.h"
#include "platform/xmlreader.h"

#include <QFile>
#include <QHash>

namespace {

QHash<QString, TRoomElementHandler>& registry()
{
    static QHash<QString, TRoomElementHandler> handlers;
    return handlers;
}

// Room files larger than this are refused unread.
constexpr qint64 MaxRoomFileSize = 256LL * 1024 * 1024;

class RoomXmlHandler : public ov::XmlHandler {
public:
    explicit RoomXmlHandler(bool objectsOnly) : objectsOnly_(objectsOnly)
    {
        root_ = std::make_unique<TOV_Group>(nullptr, TRect{});
    }

    std::unique_ptr<TOV_Group> takeRoot() { return std::move(root_); }

    void attribute(const QString& name, const QString& value) override { attribs_.Add(name, value); }

    void startElement(const QString& name) override
    {
        const TXmlAttribs attribs = attribs_;
        attribs_.Clear();
        Frame frame;
        if (skipDepth_ > 0) {
            ++skipDepth_;
            return;
        }
        if (inMetadata_) {
            // A field element of the metadata block.
            field_ = name;
            fieldValue_.clear();
            ++metaDepth_;
            return;
        }
        const QString key = name.toLower();
        TOV_Object* open = openObject();
        if (key == QLatin1String("metadata")) {
            inMetadata_ = true;
            metaDepth_ = 0;
            metaTarget_ = open;
            return;
        }
        if (key == QLatin1String("room") && !objectsOnly_) {
            root_->SetEName(attribs.Value(QStringLiteral("description")));
            inRoom_ = true;
        } else if (key == QLatin1String("help-line") && !objectsOnly_) {
            root_->AddHelpLineFromXML(attribs);
        } else if (key == QLatin1String("printarea") && !objectsOnly_) {
            root_->AddPrintAreaFromXML(attribs);
        } else if (key == QLatin1String("group") && open == root_.get() && !rootGroupSeen_) {
            rootGroupSeen_ = true;
            // The room root's own element: its objects go to the root being
            // read. Outside a room element its geometry and name are kept.
            if (!inRoom_) {
                TOV_Group* g = TOV_Group::CreateFromXML(nullptr, attribs);
                root_->SetERect(g->ERect());
                if (root_->EName().isEmpty())
                    root_->SetEName(g->EName());
                delete g;
            }
        } else if (auto it = registry().constFind(key); it != registry().constEnd() && it->start) {
            frame.object = it->start(open, attribs);
            frame.handler = &*it;
        } else if (key == QLatin1String("object-group")) {
            frame.object = TOV_ObjectGroup::CreateFromXML(open, attribs);
        } else if (key != QLatin1String("room")) {
            skipDepth_ = 1;
            return;
        }
        stack_.append(frame);
    }

    void characters(const QString& text) override
    {
        if (skipDepth_ > 0)
            return;
        if (inMetadata_) {
            if (metaDepth_ > 0)
                fieldValue_ += text;
            return;
        }
        if (!stack_.isEmpty() && stack_.last().object && stack_.last().handler && stack_.last().handler->text)
            stack_.last().handler->text(stack_.last().object, text);
    }

    void endElement(const QString&) override
    {
        if (skipDepth_ > 0) {
            --skipDepth_;
            return;
        }
        if (inMetadata_) {
            if (metaDepth_ > 0) {
                --metaDepth_;
                if (metaTarget_ && metaDepth_ == 0)
                    metaTarget_->EnsureMetaData()->SetFieldInternal(field_, fieldValue_);
            } else {
                inMetadata_ = false;
                // An empty block still gives the object its (empty) metadata.
                if (metaTarget_)
                    metaTarget_->EnsureMetaData();
            }
            return;
        }
        if (stack_.isEmpty())
            return;
        const Frame f = stack_.takeLast();
        if (f.object && f.handler && f.handler->end)
            f.handler->end(f.object);
    }

private:
    struct Frame {
        TOV_Object* object = nullptr;
        const TRoomElementHandler* handler = nullptr;
    };

    TOV_Object* openObject() const
    {
        for (auto it = stack_.crbegin(); it != stack_.crend(); ++it)
            if (it->object)
                return it->object;
        return root_.get();
    }

    bool objectsOnly_;
    std::unique_ptr<TOV_Group> root_;
    TXmlAttribs attribs_;
    QList<Frame> stack_;
    int skipDepth_ = 0;
    bool inRoom_ = false;
    bool rootGroupSeen_ = false;
    bool inMetadata_ = false;
    int metaDepth_ = 0;
    TOV_Object* metaTarget_ = nullptr;
    QString field_;
    QString fieldValue_;
};

TRoomReadResult read(const QByteArray& data, bool objectsOnly)
{
    RoomXmlHandler handler(objectsOnly);
    ov::XmlReader reader;
    TRoomReadResult result;
    if (!reader.parse(data, handler)) {
        result.error = reader.firstError().toString();
        return result;
    }
    result.root = handler.takeRoot();
    result.root->CalcCenterPoints();
    return result;
}

} // namespace

void RegisterRoomElement(const QString& name, TRoomElementHandler handler)
{
    registry().insert(name.toLower(), std::move(handler));
}

void UnregisterRoomElement(const QString& name)
{
    registry().remove(name.toLower());
}

const TRoomElementHandler* FindRoomElement(const QString& name)
{
    auto it = registry().constFind(name.toLower());
    return it == registry().constEnd() ? nullptr : &*it;
}

TRoomReadResult ReadRoomXml(const QByteArray& data)
{
    return read(data, false);
}

TRoomReadResult ReadRoomObjects(const QByteArray& data)
{
    return read(data, true);
}

TRoomReadResult ReadRoomFile(const QString& fileName)
{
    TRoomReadResult result;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        result.error = fileName + QStringLiteral(": ") + f.errorString();
        return result;
    }
    if (f.size() > MaxRoomFileSize) {
        result.error = fileName + QStringLiteral(": file too large");
        return result;
    }
    result = ReadRoomXml(f.readAll());
    if (!result.root)
        result.error = fileName + QStringLiteral(": ") + result.error;
    return result;
}
