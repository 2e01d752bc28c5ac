// Random keystrokes into the whole program from the main menu: no fatal
// error, no growing stack, the order program's starts recorded.  The count
// comes from SOAK_KEYS (100000 for the full run), the seed from SOAK_SEED.
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <sstream>

#include "shell_fixture.h"

namespace {

long env_number(const char* name, long fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    return std::strtol(v, nullptr, 10);
}

// A user hammering the keyboard in moods that change every few dozen keys:
// wandering the menus, typing anything, typing plausible field values, and
// answering questions.  Every key can come in every mood.
struct Monkey {
    std::mt19937 rng;
    int mood = 0;
    int mood_left = 0;
    std::deque<Key> pending;  // the rest of a value being typed

    explicit Monkey(unsigned seed) : rng(seed) {}

    int roll(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    Key any(std::initializer_list<Key> keys) { return *(keys.begin() + roll(0, static_cast<int>(keys.size()) - 1)); }

    Key anything() {
        int p = roll(0, 99);
        if (p < 20) return Key{static_cast<uint8_t>('0' + roll(0, 9)), 0};
        if (p < 30) return any({Key{'Y', 0}, Key{'y', 0}, Key{'N', 0}, Key{'n', 0}});
        if (p < 38) return Key{27, 1};
        if (p < 46) return Key{13, 28};
        if (p < 56) return any({Key{0, scan::UP}, Key{0, scan::DOWN}, Key{0, scan::LEFT}, Key{0, scan::RIGHT}});
        if (p < 61) return any({Key{0, scan::PGUP}, Key{0, scan::PGDN}, Key{0, scan::HOME}, Key{0, scan::END}});
        if (p < 64) return Key{0, static_cast<uint8_t>(scan::F1 + roll(0, 9))};
        if (p < 69) return any({Key{9, 15}, Key{8, 14}, Key{0, scan::INS}, Key{0, scan::DEL}, Key{0, 15}});
        if (p < 70) return Key{0, scan::F12};
        if (p < 75) return Key{' ', 57};
        if (p < 77) return Key{static_cast<uint8_t>(roll(1, 31)), 0};
        if (p < 78) return Key{static_cast<uint8_t>(roll(127, 255)), 0};
        return Key{static_cast<uint8_t>(roll(32, 126)), 0};
    }

    Key next() {
        if (!pending.empty()) {
            Key k = pending.front();
            pending.pop_front();
            return k;
        }
        if (mood_left-- <= 0) {
            mood = roll(0, 3);
            mood_left = roll(10, 60);
        }
        int p = roll(0, 99);
        switch (mood) {
            case 0:  // the menus
                if (p < 45) return Key{static_cast<uint8_t>('1' + roll(0, 8)), 0};
                if (p < 60) return any({Key{13, 28}, Key{27, 1}});
                if (p < 75) return any({Key{0, scan::UP}, Key{0, scan::DOWN}, Key{'H', 0}, Key{'P', 0}});
                if (p < 90) return any({Key{'Y', 0}, Key{'y', 0}, Key{'N', 0}});
                break;
            case 1:  // values for the fields, each followed by a key that moves on
                if (p < 70) {
                    static const char* const values[] = {
                        "SUNSET DOWNS", "082393", "102193", "5", "12", "1 FAST DOG", "M", "F",      "65", "3050",
                        "2975",         "3",      "2",      "Y", "N",  "0",          "7", "100193", "99", ""};
                    std::string v = values[roll(0, static_cast<int>(std::size(values)) - 1)];
                    for (char c : v) pending.push_back(Key{static_cast<uint8_t>(c), 0});
                    pending.push_back(any({Key{13, 28}, Key{9, 15}, Key{0, scan::DOWN}, Key{27, 1}}));
                    return next();
                }
                break;
            case 2:  // leaving and answering
                if (p < 40) return Key{27, 1};
                if (p < 70) return any({Key{'Y', 0}, Key{'y', 0}});
                if (p < 80) return any({Key{'N', 0}, Key{'n', 0}});
                if (p < 90) return any({Key{13, 28}, Key{' ', 57}});
                break;
            default:
                break;
        }
        return anything();
    }
};

const char* key_name(const Key& k, char* buf) {
    if (k.ch == 0)
        std::snprintf(buf, 16, "ext%d", k.scan);
    else if (k.ch < 32 || k.ch > 126)
        std::snprintf(buf, 16, "#%d", k.ch);
    else
        std::snprintf(buf, 16, "'%c'", k.ch);
    return buf;
}

}  // namespace

TEST_F(ShellTest, SoakRandomKeysNeverEndInAFatalErrorNorGrowTheStack) {
    copy_data_file("Y930823E.RA2");
    copy_data_file("kvtcat.txt");
    const long total = env_number("SOAK_KEYS", 3000);
    const unsigned seed = static_cast<unsigned>(env_number("SOAK_SEED", static_cast<long>(std::random_device{}())));
    std::cout << "[ soak     ] " << total << " keys, seed " << seed << " (SOAK_SEED=" << seed << " to repeat)"
              << std::endl;
    RecordProperty("seed", std::to_string(seed));
    Monkey monkey(seed);

    long sent = 0;
    std::deque<Key> recent;   // the last keys, for the report
    std::uintptr_t base = 0;  // frame address at the first main menu wait
    long deepest = 0, main_menu_waits = 0, main_menu_depth_changes = 0;
    long max_dogs = 0, demo_loads = 0;
    bool demo_seen = false;
    std::map<std::string, long> where;

    auto on_wait = [&] {
        auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
        if (base == 0) base = here;
        long depth = static_cast<long>(base) - static_cast<long>(here);
        deepest = std::max(deepest, depth);
        if (main_menu_up()) {
            ++main_menu_waits;
            // Every main menu wait has the same callers: the loop at the bottom.
            if (depth != 0) ++main_menu_depth_changes;
        }
        ASSERT_GE(race.dog_count, 0);
        ASSERT_LE(race.dog_count, MAX_DOGS);
        max_dogs = std::max<long>(max_dogs, race.dog_count);
        if (race.demo_loaded && !demo_seen) ++demo_loads;
        demo_seen = race.demo_loaded != 0;
        // Where the waits are, by the screen image last drawn.
        ++where[on_screen("Dog Rankings for ") ? std::string("rankings") : screen_driver.last_shown];
        if (sent >= total) return;
        Key k = monkey.next();
        script.keys.push_back(k);
        recent.push_back(k);
        if (recent.size() > 40) recent.pop_front();
        ++sent;
    };

    long runs = 0, quits = 0;
    std::string failure;
    while (sent < total && failure.empty()) {
        reset_program_state();
        script.on_wait = on_wait;
        ++runs;
        try {
            if (handicap_main() == 0) ++quits;  // the keys quit: start it again
        } catch (const ScriptEnd&) {
            break;
        } catch (const FatalError& e) {
            failure = e.what();
        } catch (const std::exception& e) {
            failure = std::string("exception: ") + e.what();
        }
    }
    if (!failure.empty()) {
        std::ostringstream last;
        char buf[16];
        for (const Key& k : recent) last << key_name(k, buf) << ' ';
        ADD_FAILURE() << "after " << sent << " keys (seed " << seed << "): " << failure << "\nlast keys: " << last.str()
                      << "\nscreen:\n"
                      << [] {
                             std::string s;
                             for (int r = 1; r <= SCREEN_ROWS; ++r) s += row_text(r) + "\n";
                             return s;
                         }();
    }
    std::cout << "[ soak     ] " << runs << " runs, " << quits << " quits, " << main_menu_waits << " main menu waits, "
              << child_starts.size() << " order program starts, " << demo_loads << " demo loads, up to " << max_dogs
              << " dogs; deepest wait " << deepest << " bytes below the main menu's\n[ soak     ] waits by screen:";
    for (const auto& [name, count] : where) std::cout << ' ' << (name.empty() ? "(none)" : name) << ' ' << count;
    std::cout << std::endl;
    EXPECT_EQ(sent, total);
    EXPECT_EQ(main_menu_depth_changes, 0);
    // The deepest wait (a prompt inside a form inside a flow) is a few
    // frames below the main menu's, however many keys were typed.
    EXPECT_LT(deepest, 96 * 1024);
    for (const auto& path : child_starts) EXPECT_EQ(path, program_folder() + "/ordform");
}
