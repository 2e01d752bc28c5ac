// The PC speaker: tones of a frequency for a number of clock ticks (18.2 a
// second) and the standard beep.  Every sound is recorded; the terminal
// backend also rings the terminal bell.
#pragma once
#include <vector>

struct Tone {
    int frequency;  // Hz; 0 marks the standard beep
    int ticks;
    bool operator==(const Tone&) const = default;
};

struct Speaker {
    std::vector<Tone> log;
};

extern Speaker speaker;

void tone(int frequency, int ticks);
void beep();
