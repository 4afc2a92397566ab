// The distance settings of the system settings ("DELTA_MIN_NEG_n",
// "DELTA_MAX_NEG_n", "DELTA_MIN_POS_n", "DELTA_MAX_POS_n") shape the link
// scores and the seating engine from the start of the program: an
// installation that sets them in the defaults of the system settings sees
// both follow.

#include "shellenv.h"
#include "support/program/programfolder.h"

#include "event/seating.h"
#include "foundation/programstate.h"
#include "rooms/scores.h"

namespace {

struct TDistanceCase {
    const char* key;
    const char* value;
    int preference;
    float distance;
    float builtIn; // the value with the built-in tables
    float set;     // the value with the setting
};

// Each key kind once, with "," and "." as the decimal separator.
constexpr TDistanceCase kDistanceCases[] = {
    {"DELTA_MAX_POS_6", "3,5", 6, 3.f, -1.f, -0.5f},
    {"DELTA_MIN_POS_2", "30", 2, 25.f, 0.5f, 1.f},
    {"DELTA_MIN_NEG_3", "8.0", -3, 8.f, 0.f, -1.f},
    {"DELTA_MAX_NEG_1", "5", -1, 3.f, 1.f, -1.f + 2.f * 1.5f / 3.5f},
};

class DistanceSettingsTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        ResetLinkScoreTables();
        ResetSeatingDistanceTables();
        // The built program folder, its defaults file setting the distances.
        const QDir built(QStringLiteral(OV_BIN_DIR));
        const QDir copy(programDir.path());
        LinkProgramFolderWithout(copy.path(), QStringLiteral("config/ovdefaults.ini"));
        QString defaults = QString::fromUtf8(ReadFile(built.filePath(QStringLiteral("config/ovdefaults.ini"))));
        QString settings;
        for (const TDistanceCase& c : kDistanceCases)
            settings += QStringLiteral("%1=%2\n").arg(QLatin1String(c.key), QLatin1String(c.value));
        const qsizetype section = defaults.indexOf(QLatin1String("[SYSTEMDATA]"));
        ASSERT_GE(section, 0);
        defaults.insert(defaults.indexOf(u'\n', section) + 1, settings);
        QFile file(copy.filePath(QStringLiteral("config/ovdefaults.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(defaults.toUtf8());
        file.close();

        CloseProgramSettingsFiles();
        ov::SetProgramFolder(programDir.path());
        OpenProgramSettingsFiles();
        UserSettingsFile()->WriteString(QStringLiteral("Settings"), QStringLiteral("LANGUAGE"), QStringLiteral("EN"));
        UserSettingsFile()->WriteString(QStringLiteral("Settings"), QStringLiteral("ShowTipOfTheDay"),
                                        QStringLiteral("0"));
    }
    void TearDown() override
    {
        ProgramTest::TearDown();
        ResetLinkScoreTables();
        ResetSeatingDistanceTables();
    }

    QTemporaryDir programDir;
};

TEST_F(DistanceSettingsTest, TheProgramsDistanceSettingsMoveTheScoresAndTheSeatingEngine)
{
    for (const TDistanceCase& c : kDistanceCases) {
        EXPECT_FLOAT_EQ(GuestLinkValue(c.preference, c.distance), c.builtIn) << c.key;
        EXPECT_FLOAT_EQ(SeatingDistanceScore(SeatingDistanceTables(), c.preference, c.distance), c.builtIn) << c.key;
    }
    Ov(SampleCopy());
    for (const TDistanceCase& c : kDistanceCases) {
        EXPECT_EQ(ProgramState()->SystemData()->GetField(QString::fromLatin1(c.key)), QLatin1String(c.value)) << c.key;
        EXPECT_FLOAT_EQ(GuestLinkValue(c.preference, c.distance), c.set) << c.key;
        EXPECT_FLOAT_EQ(SeatingDistanceScore(SeatingDistanceTables(), c.preference, c.distance), c.set) << c.key;
    }
}

} // namespace
