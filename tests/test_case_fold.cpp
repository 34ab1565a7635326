// Case-insensitive name comparison by Unicode simple case folding of UTF-16 units.
#include <gtest/gtest.h>

#include "volume/case_fold.h"

namespace velmora {
namespace {

TEST(CaseFold, FoldsEachUnitByTheSimpleFolding) {
  struct Case {
    char16_t Unit, Folded;
    const char* What;
  };
  const std::vector<Case> cases = {
      {u'D', u'd', "ASCII"},
      {u'd', u'd', "already folded"},
      {u'7', u'7', "no case"},
      {u'\u00C9', u'\u00E9', "E acute"},
      {u'\u0178', u'\u00FF', "Y diaeresis, far from its lower case"},
      {u'\u0100', u'\u0101', "Latin Extended-A pairs alternate"},
      {u'\u0101', u'\u0101', "the lower case of such a pair"},
      {u'\u03A3', u'\u03C3', "capital sigma"},
      {u'\u03C2', u'\u03C3', "final sigma"},
      {u'\u0416', u'\u0436', "Cyrillic"},
      {u'\u212A', u'k', "Kelvin sign"},
      {u'\u1E9E', u'\u00DF', "capital sharp s: simple folding, not ss"},
      {u'\u0130', u'\u0130', "dotted capital I folds only in Turkic rules"},
      {u'\uFF21', u'\uFF41', "fullwidth A"},
      {char16_t{0xD801}, char16_t{0xD801}, "a surrogate stays"},
  };
  for (const Case& c : cases) EXPECT_EQ(FoldCase(c.Unit), c.Folded) << c.What;
}

TEST(CaseFold, ComparesWholeTexts) {
  EXPECT_TRUE(EqualIgnoringCase(u"DOC", u"doc"));
  EXPECT_TRUE(EqualIgnoringCase(u"\u00E9t\u00E9", u"\u00C9t\u00E9"));  // été, Été
  EXPECT_TRUE(EqualIgnoringCase(u"\u039F\u03A3", u"\u03BF\u03C2"));    // ΟΣ, ος
  EXPECT_FALSE(EqualIgnoringCase(u"ete", u"\u00E9t\u00E9"));
  EXPECT_FALSE(EqualIgnoringCase(u"doc", u"docx"));
  EXPECT_TRUE(EqualIgnoringCase(u"", u""));
  // Outside the BMP nothing folds, as in NTFS's upcase table: Deseret capital and small long I.
  EXPECT_FALSE(EqualIgnoringCase(u"\U00010400", u"\U00010428"));
}

}  // namespace
}  // namespace velmora
