// The item list: order, first-match look-up, removal, merging and the sort
// with its progress lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "base/output.h"
#include "lists/list.h"
#include "lists/order.h"

namespace {

std::vector<word> Offsets(List &l) {
  std::vector<word> v;
  for (sListItem *p = l.First; p; p = p->Next)
    v.push_back(p->Offset);
  return v;
}

std::vector<std::string> Labels(List &l) {
  std::vector<std::string> v;
  for (sListItem *p = l.First; p; p = p->Next)
    v.push_back(p->Label ? p->Label : "(null)");
  return v;
}

// The chain is sound: NbItems items from First, ending at Last.
void ExpectSound(List &l) {
  word n = 0;
  sListItem *Last = nullptr;
  for (sListItem *p = l.First; p; p = p->Next, ++n)
    Last = p;
  EXPECT_EQ(n, l.NbItems);
  EXPECT_EQ(Last, l.Last);
}

// What a literal neighbour-exchange sort prints: the count of every pass.
std::vector<std::size_t> LiteralPasses(std::vector<word> v) {
  std::vector<std::size_t> Passes;
  for (;;) {
    std::size_t Swaps = 0;
    word Previous = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (v[i] < Previous) {
        std::swap(v[i - 1], v[i]);
        ++Swaps;
      }
      Previous = v[i];
    }
    Passes.push_back(Swaps);
    if (!Swaps)
      return Passes;
  }
}

std::string SortOutput(List &l) {
  testing::internal::CaptureStderr();
  l.SortFollowingToOffset();
  Err.Flush();
  return testing::internal::GetCapturedStderr();
}

} // namespace

TEST(List, EmptyList) {
  List l;
  EXPECT_EQ(l.Search(0), nullptr);
  EXPECT_EQ(l.GetNext(nullptr, TypeAny), nullptr);
  EXPECT_EQ(l.Rm(nullptr), 0);
  EXPECT_EQ(l.card(), 0);
  ExpectSound(l);
}

TEST(List, AddCopiesTheTextAndKeepsNull) {
  List l;
  char Buffer[] = "L000";
  l.Add(TypeLabel, 5, Buffer, 0);
  Buffer[1] = 'X';
  l.Add(TypeLabel, 6, nullptr, 0);
  EXPECT_STREQ(l.First->Label, "L000");
  EXPECT_EQ(l.Last->Label, nullptr);
  EXPECT_EQ(l.card(), 2);
}

TEST(List, SearchFindsTheFirstItemAtAnOffsetThroughChanges) {
  List l;
  l.Add(TypeLabel, 7, "a", 0);
  l.Add(TypeLabel, 3, "b", 0);
  l.Add(TypeLabel, 7, "c", 0);
  EXPECT_STREQ(l.Search(7)->Label, "a");
  EXPECT_EQ(l.Search(8), nullptr);

  l.Rm(l.Search(7)); // removing the first at an offset uncovers the next
  EXPECT_STREQ(l.Search(7)->Label, "c");
  l.Add(TypeLabel, 7, "d", 0);
  EXPECT_STREQ(l.Search(7)->Label, "c");

  l.Add(TypeLabel, 1, "e", 0);
  testing::internal::CaptureStderr();
  l.SortFollowingToOffset();
  Err.Flush();
  testing::internal::GetCapturedStderr();
  EXPECT_STREQ(l.Search(1)->Label, "e");
  EXPECT_STREQ(l.Search(7)->Label, "c");

  List Target;
  Target.Add(TypeLabel, 7, "z", 0);
  Target.Merge(l);
  EXPECT_STREQ(Target.Search(7)->Label, "z");
  EXPECT_STREQ(Target.Search(3)->Label, "b");
  EXPECT_EQ(l.Search(3), nullptr);

  Target.Free();
  EXPECT_EQ(Target.Search(7), nullptr);
  Target.Add(TypeLabel, 7, "y", 0);
  EXPECT_STREQ(Target.Search(7)->Label, "y");
  EXPECT_EQ(Target.card(), 1);
  ExpectSound(Target);
}

// The index by offset against a walk of the list, through many additions,
// removals of the first item at an offset, of any item and of the last item
// of an offset (which empties its slot of the table), sorts and merges; with
// offsets crowded on a few values and spread over the whole range.
TEST(List, SearchAgreesWithAWalkThroughManyChanges) {
  std::mt19937 Random(99);
  for (unsigned Spread : {16u, 3000u, 0x10000u}) {
    List l;
    std::vector<word> Used;
    for (int Step = 0; Step < 4000; ++Step) {
      const unsigned Op = Random() % 20;
      if (Op < 9 || !l.First) {
        const word o = static_cast<word>(Random() % Spread);
        l.Add(TypeLabel, o, std::to_string(Step).c_str(), 0);
        Used.push_back(o);
      } else if (Op < 14) {
        if (sListItem *p = l.Search(Used[Random() % Used.size()]))
          l.Rm(p);
      } else if (Op < 18) {
        std::size_t k = Random() % l.card();
        sListItem *p = l.First;
        while (k--)
          p = p->Next;
        EXPECT_EQ(l.Rm(p), 1);
      } else if (Op < 19) {
        testing::internal::CaptureStderr();
        l.SortFollowingToOffset();
        Err.Flush();
        testing::internal::GetCapturedStderr();
      } else {
        List Other;
        Other.Merge(l);
        l.Merge(Other);
      }
      if (Step % 10 != 0)
        continue;
      std::vector<sListItem *> FirstAt(0x10000, nullptr);
      for (sListItem *p = l.First; p; p = p->Next)
        if (!FirstAt[p->Offset])
          FirstAt[p->Offset] = p;
      for (word o : Used)
        ASSERT_EQ(l.Search(o), FirstAt[o]) << "offset " << o << " at step " << Step;
      for (int k = 0; k < 20; ++k) {
        const word o = static_cast<word>(Random());
        ASSERT_EQ(l.Search(o), FirstAt[o]) << "offset " << o << " at step " << Step;
      }
    }
    ExpectSound(l);
  }
}

TEST(List, GetNextFiltersByKind) {
  List l;
  l.Add(TypeLabel, 1, "a", 0);
  l.Add(TypeBSS, 2, "b", 0);
  l.Add(TypeLabel, 3, "c", 0);
  l.Add(TypeBSS, 4, "d", 0);
  EXPECT_EQ(l.GetNext(nullptr, TypeAny), l.First);
  sListItem *p = l.GetNext(nullptr, TypeBSS);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->Label, "b");
  p = l.GetNext(p, TypeBSS);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->Label, "d");
  EXPECT_EQ(l.GetNext(p, TypeBSS), nullptr);
}

TEST(List, RmFirstLastMiddleAndForeignItems) {
  // Without and with the index by offset that a search builds; every item
  // shares one offset, the foreign one too.
  for (bool Searched : {false, true}) {
    SCOPED_TRACE(Searched ? "searched" : "never searched");
    List l, Other;
    for (const char *s : {"a", "b", "c", "d"})
      l.Add(TypeLabel, 0, s, 0);
    Other.Add(TypeLabel, 0, "x", 0);
    if (Searched) {
      EXPECT_STREQ(l.Search(0)->Label, "a");
      EXPECT_STREQ(Other.Search(0)->Label, "x");
    }

    EXPECT_EQ(l.Rm(Other.First), 0);
    EXPECT_EQ(l.card(), 4);
    EXPECT_EQ(l.Rm(l.Last), 1);
    EXPECT_STREQ(l.Last->Label, "c");
    EXPECT_EQ(l.Rm(l.First->Next), 1); // the middle one
    EXPECT_EQ(Labels(l), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(l.Rm(l.Last), 1);
    l.Add(TypeLabel, 0, "e", 0);
    EXPECT_EQ(Labels(l), (std::vector<std::string>{"a", "e"}));
    EXPECT_STREQ(l.Search(0)->Label, "a");
    EXPECT_EQ(l.Rm(nullptr), 1);
    EXPECT_STREQ(l.Search(0)->Label, "e");
    EXPECT_EQ(l.Rm(nullptr), 1);
    EXPECT_EQ(l.Search(0), nullptr);
    EXPECT_EQ(l.First, nullptr);
    EXPECT_EQ(l.Last, nullptr);
    EXPECT_EQ(l.card(), 0);
    EXPECT_EQ(l.Rm(nullptr), 0);
    EXPECT_EQ(Other.Rm(Other.First), 1);
    ExpectSound(l);
  }
}

TEST(List, MergeMovesCopiesInOrderAndEmptiesTheSource) {
  List a, b;
  a.Add(TypeTexte, 0, "one", 0);
  b.Add(TypeLabel, 4, "two", 9);
  b.Add(TypeData, 2, "three", 0);
  a.Merge(b);
  EXPECT_EQ(Labels(a), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(a.First->Next->PointTo, 9);
  EXPECT_EQ(a.First->Next->Type, TypeLabel);
  EXPECT_EQ(b.First, nullptr);
  EXPECT_EQ(b.Last, nullptr);
  EXPECT_EQ(b.card(), 0);
  a.Merge(b);
  EXPECT_EQ(a.card(), 3);
  ExpectSound(a);
}

TEST(List, SortIsStableAndPrintsEveryPass) {
  List l;
  l.Add(TypeLabel, 5, "five", 0);
  l.Add(TypeLabel, 3, "three-first", 0);
  l.Add(TypeLabel, 3, "three-second", 0);
  l.Add(TypeLabel, 1, "one", 0);
  sListItem *FirstItem = l.First;
  EXPECT_EQ(SortOutput(l), "Sorting (number of swaps is displayed for each iteration) :\n"
                           "\r3   \r1   \r1   \r0   \rEnd of sort.\n");
  EXPECT_EQ(Labels(l), (std::vector<std::string>{"one", "three-first", "three-second", "five"}));
  // The items are linked in the new order; each keeps its own contents.
  EXPECT_EQ(l.Last, FirstItem);
  EXPECT_STREQ(FirstItem->Label, "five");
  ExpectSound(l);

  List Empty;
  EXPECT_EQ(SortOutput(Empty), "Sorting (number of swaps is displayed for each iteration) :\n"
                               "\r0   \rEnd of sort.\n");
}

TEST(List, SortProgressMatchesALiteralExchangeSort) {
  std::mt19937 Random(1234);
  for (int Round = 0; Round < 200; ++Round) {
    std::size_t n = Random() % 60;
    word Range = (Round % 3 == 0) ? 4 : (Round % 3 == 1) ? 50 : 0xFFFF;
    List l;
    std::vector<word> v;
    for (std::size_t i = 0; i < n; ++i) {
      word o = static_cast<word>(Random() % (Range + 1u));
      v.push_back(o);
      l.Add(TypeLabel, o, std::to_string(i).c_str(), 0);
    }
    std::vector<std::size_t> Expected = LiteralPasses(v);
    EXPECT_EQ(ExchangeSortPasses(v), Expected);

    std::string Lines = "Sorting (number of swaps is displayed for each iteration) :\n";
    for (std::size_t p : Expected)
      Lines += "\r" + std::to_string(p) + "   ";
    Lines += "\rEnd of sort.\n";
    EXPECT_EQ(SortOutput(l), Lines);

    // Stable by offset: items of one offset keep the order they were added in.
    std::vector<std::pair<word, int>> Want;
    for (std::size_t i = 0; i < n; ++i)
      Want.push_back({v[i], static_cast<int>(i)});
    std::stable_sort(Want.begin(), Want.end(),
                     [](auto &a, auto &b) { return a.first < b.first; });
    std::vector<std::string> WantLabels;
    for (auto &w : Want)
      WantLabels.push_back(std::to_string(w.second));
    EXPECT_EQ(Labels(l), WantLabels);
  }
}

TEST(List, SortProgressOfRunsMatchesALiteralExchangeSort) {
  // Chains as the listing makes them: runs of offsets a few bytes apart, up
  // or down, some repeated, starting anywhere and crossing the blocks of 16
  // and 256 offsets, with jumps between runs.
  std::mt19937 Random(99);
  for (int Round = 0; Round < 150; ++Round) {
    std::vector<word> v;
    const std::size_t Runs = 1 + Random() % 12;
    for (std::size_t r = 0; r < Runs; ++r) {
      // A start near a block boundary, or anywhere.
      int o = (Round % 2) ? static_cast<int>(Random() % 0x10000)
                          : static_cast<int>((Random() % 256) * 256 + 256 - Random() % 24);
      const int Step = (Random() % 4 == 0) ? -1 : 1;
      for (std::size_t n = Random() % 30; n > 0; --n) {
        v.push_back(static_cast<word>(o));
        o += Step * static_cast<int>(Random() % 12); // 0 repeats the offset; up to 11 passes a near one
      }
    }
    EXPECT_EQ(ExchangeSortPasses(v), LiteralPasses(v)) << "round " << Round;
  }
}

TEST(List, SortProgressOfLongRunsOfOneHighByteMatchesALiteralExchangeSort) {
  // Runs of hundreds of items in one block of 256 offsets (a page of data
  // lines, or of code listed twice over), longer than the 255 that the
  // sort's byte counters hold at once, between short runs elsewhere.
  std::mt19937 Random(5);
  for (int Round = 0; Round < 12; ++Round) {
    std::vector<word> v;
    for (int r = 0; r < 6; ++r) {
      const unsigned High = Random() % 4;
      const std::size_t Length = (r % 2) ? 200 + Random() % 400 : 1 + Random() % 5;
      for (std::size_t n = 0; n < Length; ++n)
        v.push_back(static_cast<word>(High << 8 | (Random() % 256)));
    }
    EXPECT_EQ(ExchangeSortPasses(v), LiteralPasses(v)) << "round " << Round;
  }
}

TEST(List, SortOfAReversedLargeListStaysFast) {
  // 30,000 items in reverse order: the exchange sort would make 30,000 passes.
  List l;
  for (int i = 30000; i > 0; --i)
    l.Add(TypeData, static_cast<word>(i), "x", 0);
  std::string Out = SortOutput(l);
  EXPECT_EQ(Offsets(l).front(), 1);
  EXPECT_EQ(Offsets(l).back(), 30000);
  EXPECT_NE(Out.find("\r29999   \r29998   "), std::string::npos);
  EXPECT_NE(Out.find("\r1   \r0   \rEnd of sort.\n"), std::string::npos);
}

// More items than 16-bit places can tell apart: the order and the pass
// lines against a stable sort and a count, for every item, of the larger
// offsets before it (pass k exchanges the items with at least k).
TEST(List, SortOfMoreThan65536Items) {
  std::mt19937 Random(7);
  const std::size_t n = 70000;
  List l;
  std::vector<word> v;
  for (std::size_t i = 0; i < n; ++i) {
    const word o = static_cast<word>(i < 1000 ? 0xFFFF - i : Random() % 5000);
    v.push_back(o);
    l.Add(TypeData, o, std::to_string(i).c_str(), 0);
  }
  std::vector<unsigned> Seen(0x10001, 0), WithExactly(n + 1, 0);
  for (std::size_t i = 0; i < n; ++i) {
    unsigned NotLarger = 0;
    for (std::size_t k = std::size_t(v[i]) + 1; k > 0; k -= k & (~k + 1))
      NotLarger += Seen[k];
    ++WithExactly[i - NotLarger];
    for (std::size_t k = std::size_t(v[i]) + 1; k <= 0x10000; k += k & (~k + 1))
      ++Seen[k];
  }
  std::string Lines = "Sorting (number of swaps is displayed for each iteration) :\n";
  std::size_t Remaining = n;
  for (std::size_t c = 0; c <= n; ++c) {
    Remaining -= WithExactly[c];
    Lines += "\r" + std::to_string(Remaining) + "   ";
    if (Remaining == 0)
      break;
  }
  Lines += "\rEnd of sort.\n";
  EXPECT_EQ(SortOutput(l), Lines);

  std::vector<std::pair<word, std::size_t>> Want;
  for (std::size_t i = 0; i < n; ++i)
    Want.push_back({v[i], i});
  std::stable_sort(Want.begin(), Want.end(), [](auto &a, auto &b) { return a.first < b.first; });
  std::size_t i = 0;
  for (sListItem *p = l.First; p; p = p->Next, ++i)
    ASSERT_EQ(std::string(p->Label), std::to_string(Want[i].second)) << "position " << i;
  EXPECT_EQ(i, n);
}

TEST(List, PrintLineForms) {
  List l;
  l.Add(TypeLabel, 0x12, "L000", 0);
  l.Add(TypeLabel, 0x13, "abcdefgh", 0);           // 8 characters: three extra tabs
  l.Add(TypeLabel, 0x14, std::string(32, 'x').c_str(), 0); // none
  l.Add(TypeData, 0x15, "dc.b\t$4E", 0);
  l.Add(TypeData, 0x16, "dc.l\tabcdefgh", 0);      // operands of 8: one extra tab
  l.Add(TypeData, 0x17, "dc.l\tabcdefghijklmnop", 0); // 16: none
  l.Add(TypeTexte, 0, "\n", 0);
  l.Add(TypeAny, 0, "never", 0);
  l.Add(TypeBSS, 0x20, "BSS0010", 0x10);
  l.Add(TypeReloc, 0x22, "L001", 0x40);
  l.Add(TypeEntryPoint, 0x30, "_main", 0);
  testing::internal::CaptureStdout();
  l.Print("", nullptr);
  ::Out.Flush();
  std::string Out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(Out, "L000:\t\t\t\t\t; Offset : $0012\n"
                 "abcdefgh:\t\t\t\t; Offset : $0013\n" +
                     std::string(32, 'x') +
                     ":\t; Offset : $0014\n"
                     "\tdc.b\t$4E\t\t\t; Offset : $0015\n"
                     "\tdc.l\tabcdefgh\t\t; Offset : $0016\n"
                     "\tdc.l\tabcdefghijklmnop\t; Offset : $0017\n"
                     "\n\n"
                     "Imported item : BSS0010 at offset $0020, points to $0010\n"
                     "Reloc item at : $0022 that points to : $0040 = label : L001\n"
                     "Entry point at offset : $0030, label : _main\n");
}

// A text of any length, up to one longer than a whole program, keeps its
// length: it prints whole, with nothing after it lost or doubled.
TEST(List, TextsOfAnyLengthKeepTheirLength) {
  for (std::size_t Length : {std::size_t(0), std::size_t(1), std::size_t(65534),
                             std::size_t(65535), std::size_t(65536), std::size_t(70000)}) {
    SCOPED_TRACE(Length);
    std::string Text(Length, 'x');
    for (std::size_t i = 0; i < Length; i += 997)
      Text[i] = static_cast<char>('a' + i % 26);
    List l;
    l.Add(TypeLabel, 1, Text.data(), Text.size(), 0);
    l.Add(TypeTexte, 2, "after", 0);
    EXPECT_EQ(l.First->Length, Length);
    EXPECT_EQ(std::string(l.First->Label), Text);
    testing::internal::CaptureStdout();
    l.Print("", nullptr);
    ::Out.Flush();
    const std::string Tabs = Length < 32 ? std::string(4 - Length / 8, '\t') : "";
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              Text + ":\t" + Tabs + "; Offset : $0001\nafter\n");
  }
}

// The list against a plain model of it, under random changes: look-ups by
// offset, order, removal anywhere, sorting, merging and emptying.
// For a large program the pools carve their blocks from one region, and when
// it is full, from the allocator: texts, look-up and order come out the same
// either way, and the pools can be released and used again.
TEST(List, PoolsOfASmallAndOfALargeProgramAgree) {
  for (std::size_t Span : {std::size_t(100), std::size_t(0x10000)}) {
    for (int Run = 0; Run < 2; ++Run) {
      ExpectOffsetsBelow(Span);
      {
        List l;
        std::mt19937 Random(7);
        std::vector<std::string> Texts;
        // 3,500 texts of 20,000 bytes fill more than the region holds.
        for (int i = 0; i < 7000; ++i) {
          const std::size_t Length = (i % 2) ? 20000 : 1 + Random() % 40;
          std::string t(Length, static_cast<char>('a' + i % 26));
          t += std::to_string(i);
          Texts.push_back(t);
          l.Add(TypeLabel, static_cast<word>(Random() % 0x10000), t.c_str(), 0);
        }
        ASSERT_EQ(Labels(l), Texts);
        std::vector<sListItem *> FirstAt(0x10000, nullptr);
        for (sListItem *p = l.First; p; p = p->Next)
          if (!FirstAt[p->Offset])
            FirstAt[p->Offset] = p;
        for (unsigned o = 0; o < 0x10000; o += 7)
          ASSERT_EQ(l.Search(static_cast<word>(o)), FirstAt[o]) << "offset " << o;
        std::vector<word> Before = Offsets(l);
        // Merged into another list, l gives its index table back, whose
        // memory the sort's counters may then take: they must start at zero
        // all the same.
        std::string Lines = "Sorting (number of swaps is displayed for each iteration) :\n";
        for (std::size_t p : ExchangeSortPasses(Before))
          Lines += "\r" + std::to_string(p) + "   ";
        Lines += "\rEnd of sort.\n";
        List Merged;
        Merged.Merge(l);
        EXPECT_EQ(SortOutput(Merged), Lines);
        std::stable_sort(Before.begin(), Before.end());
        EXPECT_EQ(Offsets(Merged), Before);
        ExpectSound(Merged);
      }
      ReleasePools();
    }
  }
}

TEST(List, BehavesLikeAPlainSequenceUnderRandomChanges) {
  struct Model {
    word Offset;
    std::string Text;
  };
  std::mt19937 Random(99);
  for (int Round = 0; Round < 40; ++Round) {
    List l;
    std::vector<Model> m;
    const unsigned Range = (Round % 2) ? 16 : 4000;
    int Serial = 0;
    // The listing of the model: a label line for each item.
    auto Printed = [&m]() {
      std::string s;
      for (const Model &x : m) {
        char Offset[8];
        std::snprintf(Offset, sizeof Offset, "%04X", x.Offset);
        s += x.Text + ":\t" + std::string(4 - x.Text.size() / 8, '\t') + "; Offset : $" + Offset +
             "\n";
      }
      return s;
    };
    // Printed just after a sort, and after the change that follows one, the
    // list shows what it holds then.
    bool Sorted = false;
    for (int Step = 0; Step < 3000; ++Step) {
      const unsigned Op = Random() % 100;
      const bool AfterSort = Sorted;
      Sorted = false;
      if (Op < 50) {
        word o = static_cast<word>(Random() % Range);
        std::string t = std::to_string(Serial++);
        l.Add(TypeLabel, o, t.c_str(), 0);
        m.push_back({o, t});
      } else if (Op < 75 && !m.empty()) {
        // Remove the item at a random place, found by walking the chain.
        std::size_t k = Random() % m.size();
        sListItem *p = l.First;
        for (std::size_t i = 0; i < k; ++i)
          p = p->Next;
        ASSERT_EQ(l.Rm(p), 1);
        m.erase(m.begin() + static_cast<long>(k));
      } else if (Op < 95) {
        word o = static_cast<word>(Random() % Range);
        sListItem *Found = l.Search(o);
        auto Want = std::find_if(m.begin(), m.end(), [&](const Model &x) { return x.Offset == o; });
        if (Want == m.end())
          ASSERT_EQ(Found, nullptr);
        else {
          ASSERT_NE(Found, nullptr);
          ASSERT_EQ(Found->Label, Want->Text);
        }
      } else if (Op < 97) {
        testing::internal::CaptureStderr();
        l.SortFollowingToOffset();
        Err.Flush();
        testing::internal::GetCapturedStderr();
        std::stable_sort(m.begin(), m.end(),
                         [](const Model &a, const Model &b) { return a.Offset < b.Offset; });
        Sorted = true;
      } else if (Op < 99) {
        List Other;
        Other.Add(TypeLabel, 1, "merged", 0);
        Other.Merge(l);
        l.Merge(Other);
        m.insert(m.begin(), {1, "merged"});
      } else {
        l.Free();
        m.clear();
      }
      ASSERT_EQ(l.card(), m.size());
      if (Sorted || AfterSort) {
        testing::internal::CaptureStdout();
        l.Print("", nullptr);
        ::Out.Flush();
        ASSERT_EQ(testing::internal::GetCapturedStdout(), Printed()) << "step " << Step;
      }
    }
    std::vector<std::string> Want;
    for (auto &x : m)
      Want.push_back(x.Text);
    EXPECT_EQ(Labels(l), Want);
    ExpectSound(l);
  }
}
