#pragma once

// The chip-family code that the controllers take for a lamp type's driver IC (its position in
// the plug-in's IC list). Both live protocols carry it. Any thread.
int chipCode(int icNum);
