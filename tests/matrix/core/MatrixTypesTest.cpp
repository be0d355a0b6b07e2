/*
 * Exercises the matrix, vector, label, index, tree and graph containers from Matrixob.h through
 * GoogleTest cases, all addressed with 1-based indices. The cases check bounds and error texts,
 * current size against allocated size, copy and transpose rules, packed symmetric storage, label
 * trimming and display width, and how owning lists release items and shared labels. Each expected
 * failure is checked by comparing a fixed string with what ErrorText returns for the action under
 * the named exception type.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "matrix/Matrixob.h"
#include "tests/matrix/core/ErrorText.h"

namespace {

// Each container is built small and then given one out-of-range call per case. Rect_mx texts also
// quote the current size, (3,2) here. Sym_mx.Row repeats its index ("4 4"), and indexing the empty
// list reports position 0.
TEST(MatrixTypes, IndexAndSizeErrorsCarryTheirTexts) {
  Rect_mx r(3, 2);
  Rect_mx small(2, 2);
  Sym_mx s(2, 3);
  Sym_mx smallSym(2, 2);
  Tree_mx t(5, 4);
  vect_mx v(3);
  ivect_mx iv(3);
  iLvect_mx ilv(3);
  bvect_mx bv(3);
  Label_mx labels(2);
  Index_mx index(2);
  Graph_mx g(7, 3, 2);
  TVectMxList list;

  // The lambdas capture by reference, so every action runs against the containers built above and
  // not against copies.
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[&] { r.getxij(4, 1); }, "Index error in Rect_mx (3,2) getxij: 4 1"},
      {[&] { r.getxij(1, 0); }, "Index error in Rect_mx (3,2) getxij: 1 0"},
      {[&] { r.putxij(0, 3, 1.0); }, "Index error in Rect_mx.putxij: 0 3"},
      {[&] { s.putxij(4, 1, 1.0); }, "Index error in Sym_mx.putxij: 4 1"},
      {[&] { s.getxij(1, -1); }, "Index error in Sym_mx.getxij: 1 -1"},
      {[&] { s.Row(4); }, "Index error in Sym_mx.Row: 4 4"},
      {[&] { r.CopyTo(small); }, "Error: tried to copy rect. ms to too small mx."},
      {[&] { r.TransposeTo(small); }, "Error: tried to transpose to too small mx."},
      {[&] { s.CopyTo(smallSym); }, "Error: tried to copy sym. mx. to too small mx."},
      {[&] { s.CopyToRect(small); }, "Error: tried to copy sym. mx. to too small rect. mx."},
      {[&] { t.PutPointer(5, 1); }, "Attempt to store out of range pointer in tree matrix"},
      {[&] { t.PutPointer(1, 5); }, "Attempt to store out of range pointer in tree matrix"},
      {[&] { t.PutNode(0, 1, 1.0); }, "Attempt to store out of range pointer in tree matrix"},
      {[&] { t.PutValue(0, 1.0); }, "Attempt to store out of range value in tree matrix"},
      {[&] { t.GetValue(5); }, "Index error in Tree_mx.GetValue: 5"},
      {[&] { v.Get(4); }, "Index error in vect_mx.Get: 4"},
      {[&] { v.AddTo(0, 1.0); }, "Index error in vect_mx.AddTo: 0"},
      {[&] { iv.Put(4, 1); }, "Index error in ivect_mx.Put: 4"},
      {[&] { ilv.Get(0); }, "Index error in iLvect_mx.Get: 0"},
      {[&] { bv.Put(4, true); }, "Index error in bvect_mx.Put: 4"},
      {[&] { labels.GetLabel(3); }, "Index error in Label_mx.GetLabel: 3"},
      {[&] { index.Put(3, 1); }, "Index error in Index_mx.Put: 3"},
      {[&] { g.GetEdge(3); }, "Index error in Graph_mx.GetEdge: 3"},
      {[&] { list[0]; }, "List index out of bounds (0)"},
  };
  for (const auto& [action, text] : cases) EXPECT_EQ(ErrorText<E_Morvapc_Internal>(action), text);
}

// The arguments are rows, columns, missing code and missing value. With code 0 the given -999 is
// replaced by +Infinity, while code 1 keeps it. Fresh cells read 0.0, even the far corner (2,3).
TEST(RectMx, CreationKeepsTheMissingValuePair) {
  const Rect_mx none(2, 3, 0, -999.0);
  EXPECT_EQ(none.rows(), 2);
  EXPECT_EQ(none.cols(), 3);
  EXPECT_EQ(none.getxij(2, 3), 0.0);
  EXPECT_EQ(none.missCode(), 0);
  EXPECT_EQ(none.missValue(), std::numeric_limits<double>::infinity()) << "code 0 holds +Infinity";
  const Rect_mx coded(2, 3, 1, -999.0);
  EXPECT_EQ(coded.missValue(), -999.0);
}

// SetSize returns false for growth past the 3x4 allocation in either dimension and for negatives,
// and true for shrinking. rows*10+cols packs the size into one number, so 2x2 reads 22. ResetSize
// returns to the full allocation.
TEST(RectMx, CurrentSizeBoundsAccessAndShrinksWithinTheAllocation) {
  Rect_mx m(3, 4);
  EXPECT_FALSE(m.SetSize(4, 4));
  EXPECT_FALSE(m.SetSize(3, 5));
  EXPECT_FALSE(m.SetSize(-1, 2));
  m.putxij(3, 4, 9.0);
  ASSERT_TRUE(m.SetSize(2, 2));
  EXPECT_EQ(m.rows() * 10 + m.cols(), 22);
  EXPECT_EQ(ErrorText<E_Morvapc_Internal>([&] { m.getxij(3, 1); }), "Index error in Rect_mx (2,2) getxij: 3 1");
  m.ResetSize();
  EXPECT_EQ(m.getxij(3, 4), 9.0) << "cells outside the current size keep their values";
}

// Row 1, columns 1 to 2 are the only cells inside the 1x2 current size, so only they are scaled,
// 2*5 = 10. The other four keep the 2.0 that Fill wrote.
TEST(RectMx, FillTouchesAllocatedCellsButScaleOnlyCurrentOnes) {
  Rect_mx m(2, 3);
  m.Fill(2.0);
  ASSERT_TRUE(m.SetSize(1, 2));
  m.Scale(5.0);
  m.ResetSize();
  // Values are listed in row-major order, matching the nested loops below.
  const std::vector<double> expected = {10, 10, 2, 2, 2, 2};
  std::vector<double> got;
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) got.push_back(m.getxij(i, j));
  EXPECT_EQ(got, expected);
}

// The cell value 10*i+j names its own position, so (2,3) holds 23. The destination keeps its 3x4
// size (34), and cells outside the source, such as (3,4), keep 0.
TEST(RectMx, CopyAndTransposeLeaveTheDestinationSize) {
  Rect_mx a(2, 3);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) a.putxij(i, j, 10 * i + j);

  Rect_mx copy(3, 4);
  a.CopyTo(copy);
  EXPECT_EQ(copy.rows() * 10 + copy.cols(), 34);
  EXPECT_EQ(copy.getxij(2, 3), 23.0);
  EXPECT_EQ(copy.getxij(3, 4), 0.0);

  Rect_mx t(3, 3);
  a.TransposeTo(t);
  EXPECT_EQ(t.rows() * 10 + t.cols(), 33);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(t.getxij(j, i), a.getxij(i, j));
}

// Each lower cell (i>j) is written to (j,i), so the -1 placed at (1,3) is replaced by 31. On the
// 3x2 matrix the first upper write, (1,3), fails inside putxij.
TEST(RectMx, SymmetrizeCopiesTheLowerTriangleUpwards) {
  Rect_mx m(3, 3);
  m.putxij(2, 1, 21);
  m.putxij(3, 1, 31);
  m.putxij(3, 2, 32);
  m.putxij(1, 3, -1);
  m.Symmetrize();
  EXPECT_EQ(m.getxij(1, 2), 21.0);
  EXPECT_EQ(m.getxij(1, 3), 31.0);
  EXPECT_EQ(m.getxij(2, 3), 32.0);

  Rect_mx tall(3, 2);
  EXPECT_EQ(ErrorText<E_Morvapc_Internal>([&] { tall.Symmetrize(); }), "Index error in Rect_mx.putxij: 1 3");
}

// Count is n(n+1)/2, for example 4 gives 10. The grid holds at least that many cells but wastes
// less than one row: 4x3 = 12 leaves 2 spare. For 5000, 3536*3536 = 12503296 leaves 796 spare,
// under 3536.
TEST(SymMx, PacksTheLowerTriangleOnASmallGrid) {
  struct Case {
    int n;
    int count, gridRows, gridCols;
  };
  const Case cases[] = {{1, 1, 1, 1}, {2, 3, 2, 2}, {4, 10, 4, 3}, {5000, 12502500, 3536, 3536}};
  for (const Case& c : cases) {
    const Sym_mx s(2, c.n);
    EXPECT_EQ(s.count(), c.count) << c.n;
    EXPECT_EQ(s.GridRows(), c.gridRows) << c.n;
    EXPECT_EQ(s.GridCols(), c.gridCols) << c.n;
    // The grid holds the count, plus less than one grid row of rounding.
    const long cells = static_cast<long>(s.GridRows()) * s.GridCols();
    EXPECT_GE(cells, c.count) << c.n;
    EXPECT_LT(cells - c.count, s.GridRows()) << c.n;
  }
  // The call is symmetric in its arguments. Position 4 matches counting from 0 across rows 1 and 2
  // (3 cells) to column 2 of row 3: 3+2-1 = 4.
  EXPECT_EQ(Sym_mx::PackedIndex(2, 3), 4u);
  EXPECT_EQ(Sym_mx::PackedIndex(3, 2), 4u);
}

// Order 65536 would need 65536*65537/2 = 2147516416 cells, more than 2147483647. These failures
// throw EUtContainerError, not E_Morvapc_Internal.
TEST(SymMx, RefusesAnOrderWhoseTriangleDoesNotFit) {
  for (int n : {0, -3, 65536}) {
    EXPECT_THROW(Sym_mx(2, n), EUtContainerError) << n;
  }
}

// The arguments are matrix type (3), order, missing code and missing value. Because one store
// holds both (2,3) and (3,2), Scale doubles 1.5 only once, to 3.0.
TEST(SymMx, OneStoreServesBothTriangles) {
  Sym_mx s(3, 4, 1, -9.0);
  EXPECT_EQ(s.rows(), 4);
  EXPECT_EQ(s.cols(), 4);
  EXPECT_EQ(s.matrixType(), 3);
  EXPECT_EQ(s.missValue(), -9.0);
  s.putxij(2, 3, 1.5);
  EXPECT_EQ(s.getxij(3, 2), 1.5);
  s.putxij(4, 4, 2.0);
  s.Scale(2.0);
  EXPECT_EQ(s.getxij(2, 3), 3.0);
  EXPECT_EQ(s.getxij(4, 4), 4.0);
  s.Fill(1.0);
  EXPECT_EQ(s.getxij(1, 4), 1.0);
}

// Row(i) spans columns 1 to i, so row 3 holds three cells. The non-const overload returns a
// writable span, and writing index 1 of row 4 (column 2) shows up at (2,4).
TEST(SymMx, ARowHoldsItsCellsUpToTheDiagonal) {
  Sym_mx s(2, 4);
  for (std::int32_t i = 1; i <= 4; ++i) {
    for (std::int32_t j = 1; j <= i; ++j) s.putxij(i, j, 10 * i + j);
  }
  const std::span<const double> row = std::as_const(s).Row(3);
  EXPECT_EQ(std::vector<double>(row.begin(), row.end()), (std::vector<double>{31, 32, 33}));
  s.Row(4)[1] = 7;
  EXPECT_EQ(s.getxij(2, 4), 7);
}

// Packed order places the order-3 triangle in the first 6 cells of any larger order, so the values
// line up even though the grid shapes differ. Cell (4,1) lies beyond them and stays 0.
TEST(SymMx, CopiesByPackedIndexAcrossOrders) {
  Sym_mx s(2, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= i; ++j) s.putxij(i, j, 10 * i + j);

  Sym_mx larger(2, 6);  // a different grid shape
  s.CopyTo(larger);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(larger.getxij(i, j), s.getxij(i, j)) << i << "," << j;
  EXPECT_EQ(larger.getxij(4, 1), 0.0);

  Rect_mx square(3, 4);
  // CopyToRect fills both triangles, so (1,3) receives the 31 stored at (3,1).
  s.CopyToRect(square);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(square.getxij(i, j), s.getxij(i, j)) << i << "," << j;
  EXPECT_EQ(square.getxij(1, 3), 31.0);
}

// With no storage, any index, even 7 on an empty list, reads back as its number. PutLabel is
// ignored without error, and the width reported is 3.
TEST(LabelMx, WithoutStorageLabelsAreTheirNumbers) {
  Label_mx none(0);
  EXPECT_FALSE(none.HasStorage());
  EXPECT_EQ(none.GetLabel(7), "7");
  EXPECT_EQ(none.GetWidth(), 3);
  none.PutLabel(7, "ignored");
  EXPECT_EQ(none.GetLabel(7), "7");

  Label_mx copy(3);
  none.CopyTo(copy);
  EXPECT_EQ(copy.GetLabel(3), "3");
}

// PutLabel trims outer spaces, keeps inner ones and cuts to 15 characters, so all spaces become an
// empty label. Text that is not valid UTF-8 counts one byte per character, so 14 letters plus two
// bytes are cut to 15.
TEST(LabelMx, StoresTrimmedLabelsOfAtMostFifteenCharacters) {
  struct Case {
    const char* stored;
    const char* label;
  };
  const Case cases[] = {
      {"  Homo  ", "Homo"},
      {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNO"},
      {"   ", ""},
      {"a b", "a b"},
      // Fifteen characters, however many bytes they take in UTF-8.
      {"Staphylococcus\xC3\xA9s", "Staphylococcus\xC3\xA9"},
      {"\xC3\x89\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
       "\xC3\x89\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
      {"\xF0\x9F\x8C\xBF\xF0\x9F\x8C\xBF\xF0\x9F\x8C\xBF\xF0\x9F\x8C\xBF\xF0\x9F\x8C\xBF"
       "\xF0\x9F\x8C\xBF\xF0\x9F\x8C\xBF\xF0\x9F\x8C\xBF\xF0\x9F\x8C\xBF\xF0\x9F\x8C\xBF"
       "\xF0\x9F\x8C\xBF\xF0\x9F\x8C\xBF\xF0\x9F\x8C\xBF\xF0\x9F\x8C\xBF\xF0\x9F\x8C\xBF\xF0\x9F\x8C\xBF",
       "\xF0\x9F\x8C\xBF\xF0\x9F\x8C\xBF\xF0\x9F\x8C\xBF\xF0\x9F\x8C\xBF\xF0\x9F\x8C\xBF"
       "\xF0\x9F\x8C\xBF\xF0\x9F\x8C\xBF\xF0\x9F\x8C\xBF\xF0\x9F\x8C\xBF\xF0\x9F\x8C\xBF"
       "\xF0\x9F\x8C\xBF\xF0\x9F\x8C\xBF\xF0\x9F\x8C\xBF\xF0\x9F\x8C\xBF\xF0\x9F\x8C\xBF"},
      // Windows-1252 text (not valid UTF-8) is one byte a character, as files written before read.
      {"Staphylococcus\xE9\xE9", "Staphylococcus\xE9"},
  };
  // Deriving the count from the array lets a new case grow the label list with it.
  constexpr int kCount = static_cast<int>(std::size(cases));
  Label_mx labels(kCount);
  // A freshly allocated label list reports width 0 before anything is stored.
  EXPECT_EQ(labels.GetWidth(), 0);
  for (int k = 0; k < kCount; ++k) labels.PutLabel(k + 1, cases[k].stored);
  for (int k = 0; k < kCount; ++k) EXPECT_EQ(labels.GetLabel(k + 1), cases[k].label) << cases[k].stored;
  EXPECT_EQ(labels.GetWidth(), 30) << "the widest: fifteen emoji of two columns each";
}

// Default labels are prefix plus number, so the widest, "OTU12", sets the width to 5.
// GetFixedWidthLabel cuts to the width or pads on the right with spaces, and width 0 returns the
// label unchanged.
TEST(LabelMx, DefaultAndFixedWidthLabels) {
  Label_mx labels(12);
  labels.SetDefaultLabels("OTU");
  EXPECT_EQ(labels.GetLabel(12), "OTU12");
  EXPECT_EQ(labels.GetWidth(), 5);
  EXPECT_EQ(labels.GetFixedWidthLabel(12, 3), "OTU");
  EXPECT_EQ(labels.GetFixedWidthLabel(1, 6), "OTU1  ");
  EXPECT_EQ(labels.GetFixedWidthLabel(1, 0), "OTU1");
  // This label is 7 bytes but 6 characters, so width 8 adds two spaces, and width 2 keeps the
  // whole two-byte character.
  labels.PutLabel(2, "Z\xC3\xBCrich");
  EXPECT_EQ(labels.GetFixedWidthLabel(2, 2), "Z\xC3\xBC") << "cut by characters";
  EXPECT_EQ(labels.GetFixedWidthLabel(2, 8), "Z\xC3\xBCrich  ") << "padded by characters";
  labels.PutLabel(3, "Z\xFCrich");
  EXPECT_EQ(labels.GetFixedWidthLabel(3, 8), "Z\xFCrich  ") << "Windows-1252 text: a byte a character";

  // CopyTo carries the default labels across to the destination.
  Label_mx copy(12);
  labels.CopyTo(copy);
  EXPECT_EQ(copy.GetLabel(7), "OTU7");
}

// 70000 and 70001 exceed 65535 and are still read back whole. Clear resets the entries, Highest
// and StoreCount to 0.
TEST(IndexMx, CountsStoresAndKeepsEntriesBeyondSixteenBits) {
  Index_mx index(5);
  index.Put(3, 70000);
  EXPECT_EQ(index.Highest(), 3);
  EXPECT_EQ(index.StoreCount(), 0);
  index.Put(1, 1);  // below the highest position, into an entry that held 0
  index.Put(1, 2);  // the entry holds 2 now: not counted
  index.Put(3, 5);
  EXPECT_EQ(index.StoreCount(), 1);
  EXPECT_EQ(index.Get(1), 2);
  EXPECT_EQ(index.Get(3), 5);
  index.Put(5, 70001);
  EXPECT_EQ(index.Highest(), 5);
  EXPECT_EQ(index.Get(5), 70001);
  index.Clear();
  EXPECT_EQ(index.Get(5), 0);
  EXPECT_EQ(index.Highest(), 0);
  EXPECT_EQ(index.StoreCount(), 0);
}

// length bounds access while allocLength stays 4. Fill run at length 2 still reaches cell 4, which
// reads 7.0 once the length is restored.
TEST(Vectors, LengthBoundsAccessAndFillReachesTheAllocation) {
  vect_mx v(4);
  v.Put(2, 1.5);
  v.AddTo(2, 1.0);
  EXPECT_EQ(v.Get(2), 2.5);
  EXPECT_FALSE(v.SetLength(5));
  ASSERT_TRUE(v.SetLength(2));
  EXPECT_EQ(v.length(), 2);
  EXPECT_EQ(v.allocLength(), 4);
  EXPECT_THROW(v.Get(3), E_Morvapc_Internal);
  v.Fill(7.0);
  ASSERT_TRUE(v.SetLength(4));
  EXPECT_EQ(v.Get(4), 7.0);

  ivect_mx iv(3);
  iv.Fill(-2);
  iv.Put(3, 9);
  EXPECT_EQ(iv.Get(1), -2);
  EXPECT_EQ(iv.Get(3), 9);

  iLvect_mx ilv(2);
  ilv.Put(2, -7);
  EXPECT_EQ(ilv.Get(2), -7);
  // Entries never written read 0.
  EXPECT_EQ(ilv.Get(1), 0);

  bvect_mx bv(3);
  bv.Fill(true);
  bv.Put(2, false);
  EXPECT_TRUE(bv.Get(1));
  EXPECT_FALSE(bv.Get(2));
}

// The type comes first, then the order n, so matrixType is 5 and n is 3. Pointer and value sit in
// separate fields, so writing one leaves the other unchanged.
TEST(TreeMx, PointerAndValueAreStoredApart) {
  Tree_mx t(5, 3);
  t.PutNode(3, 1, 0.25);
  t.PutPointer(1, 2);
  EXPECT_EQ(t.GetValue(1), 0.25) << "PutPointer keeps the value";
  t.PutValue(1, -1.0);
  EXPECT_EQ(t.GetPointer(1), 2) << "PutValue keeps the pointer";
  EXPECT_EQ(t.GetValue(1), -1.0);
  EXPECT_EQ(t.n(), 3);
  EXPECT_EQ(t.matrixType(), 5);
}

// The arguments are type 7, then 5, then the edge count m = 2. Negative nodes are stored as given,
// yet NegativePointers stays false. GetEdge offers both a struct form and an out-parameter form.
TEST(GraphMx, EdgesKeepNegativeNodes) {
  Graph_mx g(7, 5, 2);
  g.PutEdge(1, -3, 5, 0.25);
  g.PutEdge(2, 1, -1, 2.0);
  const TGraphEdge edge = g.GetEdge(1);
  EXPECT_EQ(edge.i, -3);
  EXPECT_EQ(edge.j, 5);
  EXPECT_EQ(edge.value, 0.25);
  int i = 0, j = 0;
  double value = 0;
  g.GetEdge(2, i, j, value);
  EXPECT_EQ(j, -1);
  EXPECT_EQ(g.m(), 2);
  EXPECT_FALSE(g.NegativePointers);
}

// The lists own their matrices and the matrices share labels through shared_ptr. Deleting item 0
// frees its row labels because nothing else holds them. The column labels survive through item 1
// until the list dies at the closing brace.
TEST(OwningLists, FreeTheirItemsAndLabelsNoLongerHeld) {
  std::weak_ptr<Label_mx> rowLabels;
  std::weak_ptr<Label_mx> sharedLabels;
  {
    TRectMxList list;
    auto shared = std::make_shared<Label_mx>(2);
    sharedLabels = shared;
    for (int k = 0; k < 2; ++k) {
      auto m = std::make_unique<Rect_mx>(2, 2);
      m->FrLabels = std::make_shared<Label_mx>(2);
      m->FcLabels = shared;  // one label list under two matrices is freed once
      if (k == 0) rowLabels = m->FrLabels;
      list.Add(std::move(m));
    }
    // Dropping the test's own reference leaves the matrices as the only holders of the shared
    // labels.
    shared.reset();
    EXPECT_EQ(list.Count(), 2);
    list.Delete(0);
    EXPECT_TRUE(rowLabels.expired());
    EXPECT_FALSE(sharedLabels.expired());
  }
  EXPECT_TRUE(sharedLabels.expired());

  TSymMxList syms;
  // Add returns a reference to the stored item, so writes through s are visible as syms[0], read
  // here from the mirrored cell.
  Sym_mx& s = syms.Add(std::make_unique<Sym_mx>(2, 2));
  s.putxij(1, 2, 4.0);
  EXPECT_EQ(syms[0].getxij(2, 1), 4.0);
  syms.Clear();
  EXPECT_TRUE(syms.Empty());
}

// SetDimensions replaces the bounds in both directions, and cells gained by growing read 0. A
// Label_mx built without storage gains it here, after which PutLabel is kept.
TEST(MatrixTypes, NewContainerDimensionsBoundEveryAccess) {
  vect_mx shrunk(5);
  shrunk.SetDimensions(2, 1);
  EXPECT_EQ(shrunk.length(), 2);
  EXPECT_THROW(shrunk.Get(3), E_Morvapc_Internal);
  vect_mx grown(2);
  grown.SetDimensions(5, 1);
  EXPECT_EQ(grown.Get(5), 0.0);

  Rect_mx r(2, 2);
  r.SetDimensions(3, 4);
  EXPECT_EQ(r.rows() * 10 + r.cols(), 34);
  r.putxij(3, 4, 1.0);

  Sym_mx s(2, 4);
  s.SetDimensions(2, 3);  // 6 cells: the triangle of order 3
  EXPECT_EQ(s.n(), 3);
  EXPECT_EQ(s.count(), 6);
  s.putxij(3, 3, 1.0);
  // Row 4 lies beyond the new order 3.
  EXPECT_THROW(s.getxij(4, 1), E_Morvapc_Internal);

  Label_mx labels(0);
  labels.SetDimensions(2, 1);
  labels.PutLabel(2, "b");
  EXPECT_EQ(labels.GetLabel(2), "b");
  EXPECT_EQ(labels.GetWidth(), 1);

  Tree_mx t(5, 4);
  t.SetDimensions(2, 1);
  EXPECT_EQ(t.n(), 2);
  // With n now 2, node 3 is out of range.
  EXPECT_THROW(t.PutNode(3, 1, 0.0), E_Morvapc_Internal);
}

// A gap of 1e-6 counts as equal at 0 and at 1, and 2e-6 differs in either order. Any NaN, and even
// two equal infinities, report a difference.
TEST(RealsDiffer, ComparesWithAnAbsoluteToleranceInExtendedPrecision) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    double a, b;
    bool differ;
  };
  const Case cases[] = {
      {"equal", 3.0, 3.0, false},
      {"1e-6 apart at 0", 0.0, 1e-6, false},
      {"1e-6 apart at 1", 1.0, 1.0 + 1e-6, false},
      {"2e-6 apart", 0.0, 2e-6, true},
      {"order does not matter", 2e-6, 0.0, true},
      {"NaN against a number", nan, 1.0, true},
      {"NaN against NaN", nan, nan, true},
      {"equal infinities", inf, inf, true},
      {"opposite infinities", inf, -inf, true},
  };
  for (const Case& c : cases) EXPECT_EQ(RealsDiffer(c.a, c.b), c.differ) << c.name;
}

// A label's width is the columns it is shown in: two for an ideograph or an
// emoji, four for a control byte's "\\xHH"; fixed-width labels are cut and
// padded by those columns, never splitting a character.
TEST(LabelMx, WidthsAndFixedWidthLabelsCountDisplayColumns) {
  const std::string ideographs = "\xE4\xB8\xAD\xE6\x96\x87";  // two Chinese ideographs
  const std::string smile = "\xF0\x9F\x98\x80";
  const struct {
    const char* name;
    std::string label;
    std::int32_t width;
    std::string fixed3;  // GetFixedWidthLabel(1, 3)
    std::string fixed6;
  } cases[] = {
      {"ASCII", "Homo", 4, "Hom", "Homo  "},
      {"ideographs", ideographs, 4, "\xE4\xB8\xAD ", ideographs + "  "},
      {"an emoji and a letter", smile + "x", 3, smile + "x", smile + "x   "},
      {"an escape byte",
       "a\x1B"
       "b",
       6, "a  ",
       "a\x1B"
       "b"},
      {"Windows-1252", "Z\xFCrich", 6, "Z\xFCr", "Z\xFCrich"},
  };
  for (const auto& c : cases) {
    // SCOPED_TRACE names the failing case in each message.
    SCOPED_TRACE(c.name);
    Label_mx labels(1);
    labels.PutLabel(1, c.label);
    EXPECT_EQ(labels.GetLabel(1), c.label) << "stored as read";
    EXPECT_EQ(labels.GetWidth(), c.width);
    EXPECT_EQ(labels.GetFixedWidthLabel(1, 3), c.fixed3);
    EXPECT_EQ(labels.GetFixedWidthLabel(1, 6), c.fixed6);
  }
  Label_mx wide(1);
  // The 8 leading spaces are trimmed, and 13 ideographs plus "ab" make the 15 characters kept.
  // Their width is 13*2+2 = 28 columns.
  wide.PutLabel(1, std::string(8, ' ') + ideographs + ideographs + ideographs + ideographs + ideographs + "ab" +
                       ideographs + ideographs + "xyz");
  EXPECT_EQ(wide.GetLabel(1),
            ideographs + ideographs + ideographs + ideographs + ideographs + "ab" + ideographs + "\xE4\xB8\xAD")
      << "cut at 15 characters";
  EXPECT_EQ(wide.GetWidth(), 28);
}

}  // namespace
