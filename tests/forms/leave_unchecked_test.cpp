// A before-check hook that leaves the form unchecked: nothing is checked and
// nothing is stored, so a value out of range does not hold the person; other
// exits go through the final check as before.
#include "forms_fixture.h"

namespace {

const char* const two_numbers[] = {
    R"(10,5,3,"N","###",0,50,0,7,0)",
    R"(10,6,3,"N","###",0,50,0,7,0)",
};
std::string numbers[3];

void setup_paged() {
    use_field_table(two_numbers, "");
    form.exit_scans = {static_cast<char>(scan::PGUP), static_cast<char>(scan::PGDN)};
}
void load_numbers() {
    for (int k = 1; k <= 2; ++k) form.field_value[k] = numbers[k];
}
void store_numbers() {
    for (int k = 1; k <= 2; ++k) numbers[k] = form.field_value[k];
}
void leave_when_escaped() {
    if (editor.exit_key.ch == ESC) editor.leave_unchecked = -1;
}

const FormDescription abandoning = {9,       setup_paged, nullptr,           load_numbers, nullptr, store_numbers,
                                    nullptr, nullptr,     leave_when_escaped};
const FormDescription checking = {10,      setup_paged, nullptr, load_numbers, nullptr, store_numbers,
                                  nullptr, nullptr,     nullptr};

class LeaveUnchecked : public ::testing::Test {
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

TEST_F(LeaveUnchecked, TheHookEndsTheFormWithoutCheckOrStore) {
    ASSERT_TRUE(show(abandoning, Keys().type("99").key(ESC)));
    EXPECT_EQ(numbers[1], " 1");
    EXPECT_EQ(editor.error_flag, 0);
    // Another exit key goes through the check as before.
    SetUp();
    EXPECT_FALSE(show(abandoning, Keys().type("99").ext(scan::PGDN)));
    EXPECT_EQ(editor.message_text, " The maximum value allowed in this field is  50");
    // The flag does not outlive its form.
    SetUp();
    ASSERT_TRUE(show(abandoning, Keys().key(ESC)));
    ASSERT_TRUE(show(checking, Keys().type("7").key(ESC)));
    EXPECT_EQ(numbers[1], "  7");
}

}  // namespace
