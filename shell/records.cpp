// Implemented with the scoring core.
