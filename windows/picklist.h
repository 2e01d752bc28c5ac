// The scrolling pick list and the one-key prompt.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// items[1..count] (items[0] unused).  options "S" marker mode, "A" select on
// first letter, anything else a plain list.  selection: in the first item,
// out the chosen one, 0 after ESC, -1 after TAB in marker mode with one item.
// other_key, when given, hears a key the list has no use for (as GETKEY
// gives it) with the highlighted item; true: taken, the list goes on.
using PickKey = std::function<bool(int16_t key, int current)>;
void SCRLWIND(const std::vector<std::string>& items, int16_t count, std::string& options, int16_t& selection,
              int16_t hot_colour, const PickKey& other_key = {});

// The same list for any number of items: item(i) gives the text of item i
// (1..count) when it is drawn or searched, so only the rows shown are ever
// made.  selection as SCRLWIND's.
using PickItem = std::function<std::string(int)>;
void scroll_list(int count, const PickItem& item, std::string& options, int& selection, int16_t hot_colour,
                 const PickKey& other_key = {});

// One-key prompt in window 21; answer is the key upper-cased, the ESC
// character, or empty when allowed is empty.  Extended keys are never taken
// for an allowed key.
void GETANS(std::string_view prompt, std::string_view allowed, std::string& answer, int16_t& row, int16_t& col,
            int16_t colour, int16_t style_code);
