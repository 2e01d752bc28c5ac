// Extended keys that end a form (PgUp/PgDn of a paged form): the key is
// told to the caller, the fields are checked first, and a form set up
// without them ignores them.
#include "forms_fixture.h"

namespace {

const char* const two_numbers[] = {
    R"(10,5,3,"N","###",0,50,0,7,0)",
    R"(10,6,3,"N","###",0,50,0,7,0)",
};
std::string numbers[3];

void setup_paged() {
    use_field_table(two_numbers, "");
    const char scans[] = {static_cast<char>(scan::PGUP), static_cast<char>(scan::PGDN)};
    use_exit_scans(std::string_view(scans, sizeof scans));
}
void setup_plain() {
    use_field_table(two_numbers, "");
}
void load_numbers() {
    for (int k = 1; k <= 2; ++k) form.field_value[k] = numbers[k];
}
void store_numbers() {
    for (int k = 1; k <= 2; ++k) numbers[k] = form.field_value[k];
}

void leave_when_escaped() {
    if (editor.exit_key == Key{ESC, 0}) editor.leave_unchecked = -1;
}

const FormDescription abandoning = {9,       setup_paged, nullptr,           load_numbers, nullptr, store_numbers,
                                    nullptr, nullptr,     leave_when_escaped};
const FormDescription paged = {7,       setup_paged, nullptr, load_numbers, nullptr, store_numbers,
                               nullptr, nullptr,     nullptr};
const FormDescription plain = {8,       setup_plain, nullptr, load_numbers, nullptr, store_numbers,
                               nullptr, nullptr,     nullptr};

class ExitKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        use_script_backend();
        editor_reset();
        form_reset_all();
        numbers[1] = numbers[2] = " 1";
    }
    // The form shown with the keys; false when it was still waiting.
    static bool show(const FormDescription& d, const Keys& keys) {
        for (const Key& k : keys.list) script_key(k.ch, k.scan);
        try {
            SHOWFORM(d);
            return true;
        } catch (const ScriptEnd&) {
            return false;
        }
    }
};

TEST_F(ExitKeys, AnExtendedExitKeyEndsTheFormAndIsTold) {
    ASSERT_TRUE(show(paged, Keys().type("7").ext(scan::PGDN)));
    EXPECT_EQ(editor.exit_key, (Key{0, scan::PGDN}));
    EXPECT_EQ(numbers[1], "  7");  // stored as after ESC

    ASSERT_TRUE(show(paged, Keys().key(ENTER).ext(scan::PGUP)));
    EXPECT_EQ(editor.exit_key, (Key{0, scan::PGUP}));

    ASSERT_TRUE(show(paged, Keys().key(ESC)));
    EXPECT_EQ(editor.exit_key, (Key{ESC, 0}));
}

TEST_F(ExitKeys, TheFieldsAreCheckedBeforeTheFormEnds) {
    EXPECT_FALSE(show(paged, Keys().type("99").ext(scan::PGDN)));
    EXPECT_EQ(message_text, " The maximum value allowed in this field is  50");
    EXPECT_EQ(numbers[1], " 1");  // nothing stored
    SetUp();
    ASSERT_TRUE(show(paged, Keys().type("99").ext(scan::PGDN).type("9").ext(scan::PGDN)));
    EXPECT_EQ(numbers[1], "  9");
}

TEST_F(ExitKeys, AFormSetUpWithoutThemIgnoresThem) {
    ASSERT_TRUE(show(paged, Keys().ext(scan::PGDN)));
    // The next form's set-up starts without extended exit keys.
    EXPECT_FALSE(show(plain, Keys().type("5").ext(scan::PGDN).ext(scan::PGUP)));
    EXPECT_EQ(form.exit_scans, "");
    SetUp();
    ASSERT_TRUE(show(plain, Keys().type("5").ext(scan::PGDN).key(ESC)));
    EXPECT_EQ(numbers[1], "  5");
    EXPECT_EQ(editor.exit_key, (Key{ESC, 0}));
}

// The before-check hook may abandon the form: no field is checked and
// nothing is stored, so a value out of range does not hold the person.
TEST_F(ExitKeys, ABeforeCheckHookMayLeaveTheFormUnchecked) {
    ASSERT_TRUE(show(abandoning, Keys().type("99").key(ESC)));
    EXPECT_EQ(numbers[1], " 1");
    EXPECT_EQ(error_flag, 0);
    // Another exit key goes through the check as before.
    SetUp();
    EXPECT_FALSE(show(abandoning, Keys().type("99").ext(scan::PGDN)));
    EXPECT_EQ(message_text, " The maximum value allowed in this field is  50");
    // The flag does not outlive its form.
    SetUp();
    ASSERT_TRUE(show(paged, Keys().type("7").key(ESC)));
    EXPECT_EQ(numbers[1], "  7");
}

}  // namespace
