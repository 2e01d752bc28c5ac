// The dog form's field help, rows 18-21, columns 53-79.
#pragma once
#include <cstdint>

void FLDHELP(int16_t field_no);
