// White space as the C locale's isspace has it, without a locale: tab, line
// feed, vertical tab, form feed, carriage return and space.  The saved
// state's and the page messages' parsers both skip it.
#pragma once

static inline bool ascii_is_space(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
