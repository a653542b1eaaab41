/*
 * readFormFont and readMainWindowFont read the same three [Font Option] keys with different
 * defaults. writeMainWindowFont writes those keys back inside one IniBatch on the settings.
 */
#include "FormFont.h"

FormFont readFormFont(const IniFile& settings, int size)
{
    FormFont font;
    font.name = settings.readString("Font Option", "FontName", "Arial");
    // Example: readFormFont(s, 12) gives size 12 whatever is stored; readFormFont(s, 0) gives the
    // stored FontSize, or 9.
    font.size = size > 0 ? size : settings.readInteger("Font Option", "FontSize", 9);
    font.charset = settings.readInteger("Font Option", "FontCharset", 1);
    return font;
}

FormFont readMainWindowFont(const IniFile& settings)
{
    FormFont font;
    font.name = settings.readString("Font Option", "FontName", "MS Sans Serif");
    font.size = settings.readInteger("Font Option", "FontSize", 10);
    font.charset = settings.readInteger("Font Option", "FontCharset", 1);
    return font;
}

void writeMainWindowFont(IniFile& settings, const FormFont& font)
{
    IniBatch batch(settings);
    settings.writeString("Font Option", "FontName", font.name);
    settings.writeInteger("Font Option", "FontSize", font.size);
    settings.writeInteger("Font Option", "FontCharset", font.charset);
}
