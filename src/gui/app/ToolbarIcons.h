#pragma once

struct FerrumActions;

// Gives the toolbar commands their pictures, drawn here so the program needs no picture files.
// A picture file "<command name>.bmp" in the program folder replaces one when the language is
// applied.
void setToolbarIcons(FerrumActions& actions);
