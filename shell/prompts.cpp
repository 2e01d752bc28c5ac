// Implemented with its subsystem.
