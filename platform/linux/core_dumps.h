#pragma once

// Keeps the process's memory out of core files and away from other processes of the same user:
// the core size limit goes to zero (soft and hard, so nothing in the process can raise it again)
// and the process is marked not dumpable, which also makes /proc/PID/mem readable only to a
// ptrace-capable administrator. Called first thing in main, before any secret is read. Answers
// whether both settings took.
[[nodiscard]] bool disableCoreDumps();
