// The start-up sequence after the banner: settings, tables, the initial position.
#pragma once

namespace tarvelo {

// Builds every start-up table and resets the game to the initial position. Called once.
void initialize_engine();

}  // namespace tarvelo
