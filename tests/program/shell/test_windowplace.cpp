// The main window's place under a real X server and window manager (Xvfb
// and openbox, each started by the test on a display of its own): ov is
// started three times from one home folder and closed as a user closes it,
// through the window manager. Each start shows the window's frame where the
// last one left it, with its menu bar on the screen; the first start, on a
// fresh home, shows the whole window on the screen. The offscreen platform
// has no frames, so only a real window manager shows these faults.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace windowplace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
// Polls of 50 ms each: generous, so a loaded machine still gets there.
constexpr int kPlaceSteps = 1200;

bool WaitPlaceSteps(const std::function<bool()>& done)
{
    for (int step = 0; step < kPlaceSteps; ++step) {
        if (done())
            return true;
        QTest::qWait(50);
    }
    return done();
}

struct XFree {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using XReply = std::unique_ptr<T, XFree>;

// A small client of the test's own X display: finds ov's windows, reads
// where the window manager put them and asks the window manager to close
// them, as a click on the frame's close button does.
class Display {
public:
    explicit Display(const QString& name) : conn_(xcb_connect(name.toLatin1().constData(), nullptr))
    {
        if (xcb_connection_has_error(conn_) == 0)
            root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
    }
    ~Display() { xcb_disconnect(conn_); }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    bool Ok() const { return root_ != 0; }

    xcb_atom_t Atom(const char* name)
    {
        XReply<xcb_intern_atom_reply_t> r(
            xcb_intern_atom_reply(conn_, xcb_intern_atom(conn_, 0, std::strlen(name), name), nullptr));
        return r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }

    std::vector<uint32_t> Cardinals(xcb_window_t w, const char* property)
    {
        XReply<xcb_get_property_reply_t> r(xcb_get_property_reply(
            conn_, xcb_get_property(conn_, 0, w, Atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
        std::vector<uint32_t> values;
        if (r && r->format == 32) {
            const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
            values.assign(v, v + xcb_get_property_value_length(r.get()) / 4);
        }
        return values;
    }

    bool WindowManagerRuns() { return !Cardinals(root_, "_NET_SUPPORTING_WM_CHECK").empty(); }

    // The program's managed windows: the main window and, separately, the
    // windows that stand for another (dialogs).
    std::vector<xcb_window_t> ClientsOf(qint64 pid, bool transient)
    {
        std::vector<xcb_window_t> found;
        for (uint32_t w : Cardinals(root_, "_NET_CLIENT_LIST")) {
            const auto owner = Cardinals(w, "_NET_WM_PID");
            if (owner.empty() || owner.front() != pid)
                continue;
            if (Cardinals(w, "WM_TRANSIENT_FOR").empty() == transient)
                continue;
            // The splash window goes once the program has started.
            const auto types = Cardinals(w, "_NET_WM_WINDOW_TYPE");
            if (std::find(types.begin(), types.end(), Atom("_NET_WM_WINDOW_TYPE_SPLASH")) != types.end())
                continue;
            found.push_back(w);
        }
        return found;
    }

    // The window's inside and its frame in screen coordinates, once the
    // window manager has framed it.
    std::optional<std::pair<QRect, QRect>> Placement(xcb_window_t w)
    {
        const auto extents = Cardinals(w, "_NET_FRAME_EXTENTS");
        XReply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(conn_, xcb_get_geometry(conn_, w), nullptr));
        XReply<xcb_translate_coordinates_reply_t> t(
            xcb_translate_coordinates_reply(conn_, xcb_translate_coordinates(conn_, w, root_, 0, 0), nullptr));
        if (extents.size() != 4 || !g || !t)
            return std::nullopt;
        const QRect inside(t->dst_x, t->dst_y, g->width, g->height);
        const QRect frame = inside.adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
        return std::make_pair(inside, frame);
    }

    // Moves the window's frame to `place`, as a user drags it there.
    void MoveFrame(xcb_window_t w, QPoint place)
    {
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = w;
        e.type = Atom("_NET_MOVERESIZE_WINDOW");
        // North-west gravity (the frame's corner), x and y given, from a pager.
        e.data.data32[0] = 1u | (1u << 8) | (1u << 9) | (2u << 12);
        e.data.data32[1] = uint32_t(place.x());
        e.data.data32[2] = uint32_t(place.y());
        xcb_send_event(conn_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&e));
        xcb_flush(conn_);
    }

    void Close(xcb_window_t w)
    {
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = w;
        e.type = Atom("_NET_CLOSE_WINDOW");
        e.data.data32[0] = XCB_CURRENT_TIME;
        e.data.data32[1] = 2; // asked by a pager or the like, on the user's behalf
        xcb_send_event(conn_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&e));
        xcb_flush(conn_);
    }

private:
    xcb_connection_t* conn_;
    xcb_window_t root_ = 0;
};

class WindowPlace : public ::testing::Test {
protected:
    void SetUp() override
    {
        xvfbPath = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        openboxPath = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (xvfbPath.isEmpty() || openboxPath.isEmpty())
            GTEST_SKIP() << "needs Xvfb and openbox (scripts/install-deps.sh installs both)";
        ASSERT_TRUE(home.isValid());
        for (const char* sub : {"data", "config", "cache", "run"})
            ASSERT_TRUE(QDir(home.path()).mkpath(QString::fromLatin1(sub)));
        QFile::setPermissions(home.filePath(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("SESSION_MANAGER"));

        // Xvfb picks a free display itself and writes its number.
        xvfb.setProcessEnvironment(env);
        xvfb.start(xvfbPath,
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("%1x%2x24").arg(kScreenWidth).arg(kScreenHeight), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp")});
        ASSERT_TRUE(xvfb.waitForStarted());
        ASSERT_TRUE(WaitPlaceSteps([&] { return xvfb.canReadLine() || xvfb.state() != QProcess::Running; }));
        const QString number = QString::fromLatin1(xvfb.readLine()).trimmed();
        ASSERT_FALSE(number.isEmpty()) << "Xvfb named no display";
        displayName = QLatin1Char(':') + number;
        env.insert(QStringLiteral("DISPLAY"), displayName);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

        x = std::make_unique<Display>(displayName);
        ASSERT_TRUE(x->Ok()) << "no connection to " << displayName.toStdString();
        openbox.setProcessEnvironment(env);
        openbox.start(openboxPath, {});
        ASSERT_TRUE(openbox.waitForStarted());
        ASSERT_TRUE(WaitPlaceSteps([&] { return x->WindowManagerRuns(); })) << "openbox does not run";
    }

    void TearDown() override
    {
        x.reset();
        for (QProcess* p : {&openbox, &xvfb}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(30000))
                    p->kill();
                p->waitForFinished();
            }
        }
    }

    struct Start {
        QRect inside;
        QRect frame;
    };

    // Starts ov, waits until its main window stands still in its frame,
    // notes where it stands and closes it through the window manager.
    void RunOv(Start& seen, const QPoint* moveTo = nullptr)
    {
        QProcess ov;
        ov.setProcessEnvironment(env);
        ov.setProcessChannelMode(QProcess::MergedChannels);
        ov.start(QStringLiteral(OV_BINARY_DIR "/bin/ov"), {});
        ASSERT_TRUE(ov.waitForStarted());
        const qint64 pid = ov.processId();
        xcb_window_t main = 0;
        std::optional<std::pair<QRect, QRect>> last;
        int still = 0;
        // Started (its tip of the day shows, which comes once the window
        // is up and the event open) and still for ten polls in a row: the
        // window manager and the program have done their moves.
        const bool settled = WaitPlaceSteps([&] {
            const auto mains = x->ClientsOf(pid, false);
            if (mains.size() != 1 || x->ClientsOf(pid, true).empty())
                return false;
            main = mains.front();
            const auto now = x->Placement(main);
            still = now && last && *now == *last ? still + 1 : 0;
            last = now;
            return still >= 10;
        });
        ASSERT_TRUE(settled) << "ov's main window never stood still in its frame:\n" << ov.readAll().toStdString();
        seen = Start{last->first, last->second};
        if (moveTo) {
            x->MoveFrame(main, *moveTo);
            ASSERT_TRUE(WaitPlaceSteps([&] {
                const auto now = x->Placement(main);
                return now && now->second.topLeft() == *moveTo;
            })) << "the window manager did not move the window";
        }
        // Dialogs first (the tip of the day), then the main window.
        const bool closed = WaitPlaceSteps([&] {
            if (ov.state() == QProcess::NotRunning)
                return true;
            const auto dialogs = x->ClientsOf(pid, true);
            for (xcb_window_t d : dialogs)
                x->Close(d);
            if (dialogs.empty())
                x->Close(main);
            QTest::qWait(200);
            return ov.state() == QProcess::NotRunning;
        });
        if (!closed) {
            ov.kill();
            ov.waitForFinished();
        }
        ASSERT_TRUE(closed) << "ov did not close when asked to";
        EXPECT_EQ(ov.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(ov.exitCode(), 0) << ov.readAll().toStdString();
    }

    QPoint StoredPlace() const
    {
        QFile f(home.filePath(QStringLiteral("data/Orvanel/config/ovuser.ini")));
        if (!f.open(QIODevice::ReadOnly))
            return QPoint(-99999, -99999);
        bool inSection = false;
        QPoint p(-99999, -99999);
        for (const QByteArray& raw : f.readAll().split('\n')) {
            const QByteArray line = raw.trimmed();
            if (line.startsWith('['))
                inSection = line == "[WindowPos]";
            else if (inSection && line.startsWith("Left="))
                p.setX(line.mid(5).toInt());
            else if (inSection && line.startsWith("Top="))
                p.setY(line.mid(4).toInt());
        }
        return p;
    }

    QString xvfbPath, openboxPath, displayName;
    QTemporaryDir home;
    QProcessEnvironment env;
    QProcess xvfb, openbox;
    std::unique_ptr<Display> x;
};

TEST_F(WindowPlace, TheMainWindowComesBackWhereItWasWithItsMenuBarOnTheScreen)
{
    const QRect screen(0, 0, kScreenWidth, kScreenHeight);
    // Away from the screen's edges, where a window manager may push a
    // window back onto the screen and so hide a window that climbs.
    const QPoint moved(60, 50);
    Start first;
    ASSERT_NO_FATAL_FAILURE(RunOv(first, &moved));
    EXPECT_TRUE(screen.contains(first.frame))
        << "a fresh home shows the whole window: frame " << first.frame.x() << "," << first.frame.y() << " "
        << first.frame.width() << "x" << first.frame.height();
    EXPECT_TRUE(screen.contains(first.inside.topLeft())) << "the menu bar is off screen";
    EXPECT_EQ(StoredPlace(), moved) << "the place stored is the frame's";
    for (int start = 2; start <= 3; ++start) {
        Start again;
        ASSERT_NO_FATAL_FAILURE(RunOv(again));
        EXPECT_EQ(again.frame, QRect(moved, first.frame.size()))
            << "start " << start << ": frame at " << again.frame.x() << "," << again.frame.y() << " "
            << again.frame.width() << "x" << again.frame.height();
        EXPECT_TRUE(screen.contains(again.inside.topLeft())) << "start " << start << ": the menu bar is off screen";
        EXPECT_EQ(StoredPlace(), moved) << "start " << start;
    }
}

} // namespace windowplace
