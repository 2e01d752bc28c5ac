// The kinds of item of a race file.
#pragma once

enum class ItemKind {
    Track,  // the first line: the track name (cut to its width) and the stamp
    Line,   // a whole line, commas and blanks included, cut to its width
    Text,   // a text item, cut or padded to its width
    Real,   // a number stored as a real
    Whole,  // a number rounded to an integer
};
