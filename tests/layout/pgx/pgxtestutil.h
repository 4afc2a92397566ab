// Helpers shared by the PGX tests: an image manager stand-in and one-call
// parse-and-replay.
#ifndef OV_TESTS_LAYOUT_PGX_PGXTESTUTIL_H
#define OV_TESTS_LAYOUT_PGX_PGXTESTUTIL_H

#include <set>
#include <sstream>
#include <string>

#include "drivers/outputdriver.h"
#include "drivers/pgx/pgxformat.h"
#include "drivers/pgx/pgxparser.h"
#include "drivers/pgx/pgxreplay.h"

// Knows the images it was given, under their own names, for every driver id.
class FakeImageServices : public TDriverImageServices {
public:
    explicit FakeImageServices(std::set<std::string> names) : m_names(std::move(names)) {}
    bool ResolveImageName(const std::string&, const std::string&, const std::string& file, const std::string& driverId,
                          std::string& name) override
    {
        lastDriverId = driverId;
        if (!m_names.count(file))
            return false;
        name = file;
        return true;
    }
    const std::string* LoadImageData(const std::string&, const std::string&, const std::string&, const std::string&,
                                     const std::string&, int& type) override
    {
        type = 0;
        return nullptr;
    }
    const std::string* GetImageData(const std::string&, int& type) override
    {
        type = 0;
        return nullptr;
    }
    std::string lastDriverId;

private:
    std::set<std::string> m_names;
};

// Installs image services for the lifetime of the object.
class ScopedImageServices {
public:
    explicit ScopedImageServices(TDriverImageServices* services) { set_driver_image_services(services); }
    ~ScopedImageServices() { set_driver_image_services(nullptr); }
};

// Parses the PGX text and replays it onto the driver; the replay's messages
// are returned.
inline std::string replay_pgx(const std::string& text, TPRTOutputDriver* driver, bool documentStarted)
{
    std::ostringstream messages;
    replay_pgx_text(text, driver, documentStarted, &messages);
    return messages.str();
}

#endif
