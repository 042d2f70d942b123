#pragma once

// The names under which the desktop knows the program: its data directory, its desktop entry and
// the title of its window; and the icon of its windows.
namespace ApplicationIdentity {

void apply();

} // namespace ApplicationIdentity
