#pragma once

#include "data/KesraBuffer.h"
#include "data/KesraCursor.h"
#include "data/KesraDatabase.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <unistd.h>

// Small record types that exercise every kind of field the database layer stores.
struct TestTag {
    static constexpr const char* dbTableName = "TestTag";
    const char* name = kesEmptyText;
    static void dbDescribe(dbTableBuilder<TestTag>& t) { t.field("name", &TestTag::name); }
};

struct TestPerson {
    static constexpr const char* dbTableName = "TestPerson";
    const char* name = kesEmptyText;
    int1 small = 0;
    int2 middle = 0;
    int4 age = 0;
    real8 score = 0;
    bool vip = false;
    dbDateTime born;
    dbArray<int1> photo;
    dbArray<dbReference<TestTag>> tags;
    static void dbDescribe(dbTableBuilder<TestPerson>& t)
    {
        t.field("name", &TestPerson::name, INDEXED)
            .field("small", &TestPerson::small)
            .field("middle", &TestPerson::middle)
            .field("age", &TestPerson::age)
            .field("score", &TestPerson::score)
            .field("vip", &TestPerson::vip)
            .field("born", &TestPerson::born)
            .field("photo", &TestPerson::photo)
            .field("tags", &TestPerson::tags);
    }
};

struct TestLine;

struct TestOrder {
    static constexpr const char* dbTableName = "TestOrder";
    dbReference<TestPerson> person;
    real8 total = 0;
    dbArray<dbReference<TestLine>> lines;
    static void dbDescribe(dbTableBuilder<TestOrder>& t);
};

struct TestLine {
    static constexpr const char* dbTableName = "TestLine";
    dbReference<TestOrder> order;
    const char* product = kesEmptyText;
    int4 quantity = 0;
    static void dbDescribe(dbTableBuilder<TestLine>& t)
    {
        t.relation("order", &TestLine::order, "lines", INDEXED)
            .field("product", &TestLine::product)
            .field("quantity", &TestLine::quantity);
    }
};

inline void TestOrder::dbDescribe(dbTableBuilder<TestOrder>& t)
{
    t.field("person", &TestOrder::person, INDEXED)
        .field("total", &TestOrder::total)
        .owner("lines", &TestOrder::lines, "order");
}

// Opens a database in a fresh temporary data folder, which is the working directory meanwhile.
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dbDescriptorOf<TestTag>();
        dbDescriptorOf<TestPerson>();
        dbDescriptorOf<TestOrder>();
        dbDescriptorOf<TestLine>();
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(folder.path()));
        ASSERT_TRUE(db.open("Orvalis"));
    }
    void TearDown() override
    {
        db.close();
        QDir::setCurrent(previous);
    }

    dbReference<TestPerson> addPerson(const char* name, int age)
    {
        TestPerson p;
        p.name = name;
        p.age = age;
        return insert(p);
    }

    TempFolder folder;
    QString previous;
    KesraDatabase db;
};
