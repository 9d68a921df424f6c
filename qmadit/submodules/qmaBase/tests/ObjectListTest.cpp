#include <gtest/gtest.h>

#include <vector>

#include "base/CObjectList.h"

namespace {

std::vector<int> contents(const CObjectList<int>& list)
{
    std::vector<int> out;
    QMA_POSITION pos = list.GetHeadPosition();
    while (pos)
        out.push_back(*list.GetNext(pos));
    return out;
}

std::vector<int> contentsBackwards(const CObjectList<int>& list)
{
    std::vector<int> out;
    QMA_POSITION pos = list.GetTailPosition();
    while (pos)
        out.push_back(*list.GetPrev(pos));
    return out;
}

struct Values {
    int v[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
};

}  // namespace

TEST(ObjectList, InsertAtPositionsKeepsOrderBothWays)
{
    Values x;
    CObjectList<int> list(10);
    list.AddTail(&x.v[2]);
    list.AddHead(&x.v[0]);
    QMA_POSITION p0 = list.GetHeadPosition();
    list.AddAfter(p0, &x.v[1]);
    list.AddBefore(nullptr, &x.v[4]);  // null: at the tail
    list.AddAfter(nullptr, &x.v[9]);   // null: at the head
    list.AddBefore(list.Find(&x.v[4]), &x.v[3]);
    EXPECT_EQ(contents(list), (std::vector<int>{9, 0, 1, 2, 3, 4}));
    EXPECT_EQ(contentsBackwards(list), (std::vector<int>{4, 3, 2, 1, 0, 9}));
    EXPECT_EQ(list.GetCount(), 6);
    EXPECT_EQ(list.GetPosition(6), nullptr);
    EXPECT_EQ(list.GetPosition(-1), nullptr);
    EXPECT_EQ(list.GetPosition(5), list.GetTailPosition());
    QMA_POSITION none = nullptr;
    EXPECT_EQ(list.GetNext(none), nullptr);
    EXPECT_EQ(none, nullptr);
}

TEST(ObjectList, RemovalsAndCache)
{
    Values x;
    CObjectList<int> list(10);
    for (int i = 0; i < 12; ++i)
        list.AddTail(&x.v[i % 10]);
    EXPECT_TRUE(list.RemoveObject(&x.v[1]));  // first of the two occurrences
    EXPECT_EQ(contents(list), (std::vector<int>{0, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1}));
    EXPECT_FALSE(list.RemoveObject(nullptr));
    EXPECT_EQ(*list.RemoveTail(), 1);
    EXPECT_EQ(*list.RemoveHead(), 0);
    while (list.GetCount() > 0)
        list.RemoveHead();
    EXPECT_EQ(list.RemoveHead(), nullptr);
    EXPECT_EQ(list.RemoveTail(), nullptr);
    EXPECT_EQ(list.Remove(nullptr), nullptr);
    EXPECT_EQ(list.GetCachedCount(), 10);

    // The next ten insertions take their nodes from the cache.
    for (int i = 0; i < 10; ++i)
        list.AddTail(&x.v[i]);
    EXPECT_EQ(list.GetCachedCount(), 0);
    list.RemoveAll();  // frees the nodes, does not cache them
    EXPECT_EQ(list.GetCachedCount(), 0);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    EXPECT_EQ(list.GetTailPosition(), nullptr);
}

TEST(ObjectList, CopyListsAtPositions)
{
    Values x;
    CObjectList<int> a, b, empty;
    a.AddTail(&x.v[0]);
    a.AddTail(&x.v[5]);
    b.AddTail(&x.v[1]);
    b.AddTail(&x.v[2]);
    EXPECT_TRUE(a.AddAfter(a.GetHeadPosition(), &b));
    EXPECT_EQ(contents(a), (std::vector<int>{0, 1, 2, 5}));
    EXPECT_TRUE(a.AddBefore(a.GetTailPosition(), &b));
    EXPECT_EQ(contents(a), (std::vector<int>{0, 1, 2, 1, 2, 5}));
    EXPECT_TRUE(a.AddHead(&b));
    EXPECT_TRUE(a.AddTail(&b));
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 0, 1, 2, 1, 2, 5, 1, 2}));
    EXPECT_EQ(contents(b), (std::vector<int>{1, 2}));
    EXPECT_TRUE(a.AddAfter(a.GetHeadPosition(), &empty));
    EXPECT_EQ(a.GetCount(), 10);
    EXPECT_TRUE(a.AddTail(&a));  // a list added to itself doubles once
    EXPECT_EQ(a.GetCount(), 20);
}

TEST(ObjectList, MoveNodesBetweenLists)
{
    Values x;
    CObjectList<int> a, b;
    for (int i = 0; i < 4; ++i)
        a.AddTail(&x.v[i]);
    b.AddTail(&x.v[9]);

    EXPECT_TRUE(a.MoveToTail(a.GetHeadPosition(), &b));  // only the first object
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(contents(b), (std::vector<int>{9, 0}));

    EXPECT_TRUE(a.MoveToHead(a.GetPosition(1), &b));  // 2 and 3, in order, to b's head
    EXPECT_EQ(contents(a), (std::vector<int>{1}));
    EXPECT_EQ(contents(b), (std::vector<int>{2, 3, 9, 0}));
    EXPECT_EQ(contentsBackwards(b), (std::vector<int>{0, 9, 3, 2}));

    EXPECT_TRUE(b.MoveToTail(b.GetTailPosition(), &a));  // the whole list
    EXPECT_EQ(b.GetCount(), 0);
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 3, 9, 0}));
    EXPECT_TRUE(a.MoveToTail(nullptr, &b));
    EXPECT_EQ(a.GetCount(), 5);

    a.Reverse();
    EXPECT_EQ(contents(a), (std::vector<int>{0, 9, 3, 2, 1}));
    EXPECT_EQ(contentsBackwards(a), (std::vector<int>{1, 2, 3, 9, 0}));
    b.Reverse();
    EXPECT_EQ(b.GetCount(), 0);
}
