#pragma once

// Installs the script bindings: fills the bindings' entries of the world's
// upward table (world_bindings: the registration of the system natives),
// builds the bindings' state (bind_statics: the music sets, an empty hotkey
// table, empty save-file parents) in the working folder, the game's data
// folder, and sets the three volume channels to 1.0. Installing again first
// removes. The programs that run the world install them after the platform's
// start-up; tests do the same.
void bind_install_services();
// Empties the table's entries and destroys the bindings' state: the music
// stops and every handle it holds is emptied.
void bind_remove_services();
