// A name is shown to people and printed on terminals: control characters, direction overrides
// and broken bytes are left out wherever it comes from; everything else a name may hold stays.
#include <gtest/gtest.h>

#include <string>

#include "platform/PlayerName.h"
#include "platform/PreferenceKeys.h"
#include "platform/Preferences.h"

namespace varnok {
namespace {

TEST(PlayerName, ControlsOverridesAndBrokenBytesAreLeftOut) {
    const std::pair<std::string, std::string> cases[] = {
        {"Anna", "Anna"},
        {"Zoë 😀, Jürg", "Zoë 😀, Jürg"},                                  // letters, signs, commas stay
        {"\x1b]0;owned\x07" "Anna", "]0;ownedAnna"},                        // a terminal title sequence
        {std::string("A\0B", 3), "AB"},                                     // NUL
        {"A\r\nB\tC\x7f" "D", "ABCD"},                                      // CR, LF, tab, DEL
        {"A\xc2\x9b" "31mB\xc2\x85" "C", "A31mBC"},                         // C1 controls (CSI, NEL)
        {"\xe2\x80\xae" "annA", "annA"},                                    // U+202E right-to-left override
        {"a\xe2\x80\xaa" "b\xe2\x80\xac" "c\xe2\x81\xa6" "d\xe2\x81\xa9", "abcd"},  // U+202A, U+202C, U+2066, U+2069
        {"a\xe2\x80\x8f" "b\xe2\x81\xa5" "c", "a\xe2\x80\x8f" "b\xe2\x81\xa5" "c"},  // U+200F, U+2065: not overrides
        {"A\xff" "B\xc3" "C\xe2\x80", "ABC"},                               // broken UTF-8
        {"\xf0\x9f\x98", ""},                                               // a cut four-byte character
    };
    for (const auto& [raw, clean] : cases) EXPECT_EQ(CleanName(raw), clean) << raw;
}

TEST(PlayerName, TheStoredNameIsReadCleanAndCleanTextIsStored) {
    Preferences preferences;
    preferences.SetString(Keys::MY_NAME.name, "\x1b[2JAnna\xe2\x80\xae");
    EXPECT_EQ(preferences.Get(Keys::MY_NAME, "Player"), "[2JAnna");
    // Nothing but controls: the default, as for an empty name.
    preferences.SetString(Keys::MY_NAME.name, "\x07\x1b");
    EXPECT_EQ(preferences.Get(Keys::MY_NAME, "Player"), "Player");
    preferences.Set(Keys::MY_NAME, "Jo\x07");
    EXPECT_EQ(preferences.GetString(Keys::MY_NAME.name, ""), "Jo");
    // Typed as a setting, a name that would change is refused with the reason.
    EXPECT_EQ(preferences.SetFromText(&Keys::MY_NAME, "Jo\x1b[31m").value_or(""),
              "holds control characters or direction overrides");
    EXPECT_FALSE(preferences.SetFromText(&Keys::MY_NAME, "Jo"));
}

}  // namespace
}  // namespace varnok
