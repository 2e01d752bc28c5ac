// Field validation: character checks, field checks and the row-25 message.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "../runtime/field_rules.h"
#include "editor.h"  // editor.error_flag, editor.message_text

// The rules of field k of the form in the descriptor.
FieldRecord form_field(int16_t k);

// The key, possibly case-converted; on a rejected key FLDERROR is called
// and editor.error_flag is set (the key is then not stored).
char CHKCHAR(int16_t k, char key);
void VALIDFLD(int16_t k);
void FLDERROR(std::string_view text);

