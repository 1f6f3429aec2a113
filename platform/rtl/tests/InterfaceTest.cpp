#include "rtl/Interface.h"

#include <gtest/gtest.h>

namespace rtl {
namespace {

struct IShape : IInterface {
    ULV_INTERFACE(IInterface, "{0B6E44A1-5D2C-4F10-9E37-3A8C5B1D2E01}")
    virtual int Sides() = 0;

protected:
    ~IShape() = default;
};

// Extends IShape: asking for IShape or IInterface through it must work.
struct INamedShape : IShape {
    ULV_INTERFACE(IShape, "{0B6E44A1-5D2C-4F10-9E37-3A8C5B1D2E02}")
    virtual std::string Name() = 0;

protected:
    ~INamedShape() = default;
};

// A second, unrelated interface of the same object.
struct IColored : IInterface {
    ULV_INTERFACE(IInterface, "{0B6E44A1-5D2C-4F10-9E37-3A8C5B1D2E03}")
    virtual int Color() = 0;

protected:
    ~IColored() = default;
};

struct INeverImplemented : IInterface {
    ULV_INTERFACE(IInterface, "{0B6E44A1-5D2C-4F10-9E37-3A8C5B1D2E04}")

protected:
    ~INeverImplemented() = default;
};

class TSquare : public TInterfacedObject<INamedShape, IColored> {
public:
    explicit TSquare(bool* destroyed = nullptr) : FDestroyed(destroyed) {}
    ~TSquare() override {
        if (FDestroyed) *FDestroyed = true;
    }
    int Sides() override { return 4; }
    std::string Name() override { return "square"; }
    int Color() override { return 7; }
    std::string ClassName() const override { return "TSquare"; }

private:
    bool* FDestroyed;
};

// An identifier that an older release used for IShape.
constexpr Guid kOldShapeIID = Guid::Parse("{0B6E44A1-5D2C-4F10-9E37-3A8C5B1D2E05}");

// Answers one identifier beyond its interface list.
class TTriangle : public TInterfacedObject<IShape> {
public:
    int Sides() override { return 3; }

protected:
    bool QueryExtra(const Guid& iid, void** out) override {
        if (iid != kOldShapeIID) return false;
        *out = static_cast<IShape*>(this);
        return true;
    }
};

TEST(RefTest, CopyMoveAndAssignCountReferences) {
    Ref<TSquare> a = MakeRef<TSquare>();
    EXPECT_EQ(a->RefCount(), 1);
    {
        Ref<TSquare> b = a;
        EXPECT_EQ(a->RefCount(), 2);
        Ref<TSquare> c = std::move(b);
        EXPECT_EQ(a->RefCount(), 2);
        EXPECT_FALSE(b);
        EXPECT_EQ(c, a);

        Ref<TSquare> d;
        d = c;
        EXPECT_EQ(a->RefCount(), 3);
        // Self-assignment keeps the reference; through a reference, as `d = d` draws a warning.
        const Ref<TSquare>& same = d;
        d = same;
        EXPECT_EQ(a->RefCount(), 3);
        d = nullptr;
        EXPECT_EQ(a->RefCount(), 2);
        EXPECT_TRUE(d == nullptr);
    }
    EXPECT_EQ(a->RefCount(), 1);

    Ref<INamedShape> asBase = a;  // converting copy
    EXPECT_EQ(a->RefCount(), 2);
    Ref<IShape> moved = std::move(asBase);  // converting move takes the reference over
    EXPECT_EQ(a->RefCount(), 2);
    EXPECT_FALSE(asBase);
    EXPECT_EQ(moved->Sides(), 4);
}

TEST(RefTest, AdoptAndDetachDoNotCount) {
    Ref<TSquare> owner = MakeRef<TSquare>();
    TSquare* raw = owner.Detach();
    EXPECT_FALSE(owner);
    EXPECT_EQ(raw->RefCount(), 1);

    Ref<TSquare> adopted = Ref<TSquare>::Adopt(raw);
    EXPECT_EQ(adopted->RefCount(), 1);

    Ref<TSquare> wrapped(raw);  // a plain pointer takes a new reference
    EXPECT_EQ(raw->RefCount(), 2);
}

TEST(RefTest, ObjectIsDestroyedAtTheLastRelease) {
    bool destroyed = false;
    Ref<IColored> colored;
    {
        Ref<INamedShape> shape = MakeRef<TSquare>(&destroyed);
        colored = Query<IColored>(shape);
        ASSERT_TRUE(colored);
    }
    EXPECT_FALSE(destroyed);  // still held through the second interface
    colored.Reset();
    EXPECT_TRUE(destroyed);
}

TEST(QueryTest, FindsListedAndExtendedInterfaces) {
    Ref<TSquare> square = MakeRef<TSquare>();
    Ref<IShape> shape = Query<IShape>(square.Get());  // through INamedShape's chain
    Ref<INamedShape> named = Query<INamedShape>(shape);
    Ref<IColored> colored = Query<IColored>(named);
    Ref<IInterface> root = Query<IInterface>(colored);
    ASSERT_TRUE(shape && named && colored && root);
    EXPECT_EQ(shape->Sides(), 4);
    EXPECT_EQ(named->Name(), "square");
    EXPECT_EQ(colored->Color(), 7);
    EXPECT_EQ(square->RefCount(), 5);

    // Every route leads back to the same object.
    EXPECT_EQ(Query<IColored>(root).Get(), colored.Get());
    EXPECT_EQ(Query<INamedShape>(colored).Get(), named.Get());
    EXPECT_EQ(square->RefCount(), 5);
}

TEST(QueryTest, MissingInterfaceGivesEmptyAndKeepsTheCount) {
    Ref<TSquare> square = MakeRef<TSquare>();
    EXPECT_FALSE(Query<INeverImplemented>(square));
    EXPECT_EQ(square->RefCount(), 1);

    void* out = &out;
    EXPECT_EQ(square->QueryInterface(INeverImplemented::IID, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(square->QueryInterface(IShape::IID, nullptr), E_NOINTERFACE);

    EXPECT_FALSE(Query<IShape>(static_cast<IColored*>(nullptr)));
    EXPECT_FALSE(Query<IShape>(Ref<IColored>()));
}

TEST(QueryTest, RawQueryInterfaceHandsOutACountedReference) {
    Ref<TSquare> square = MakeRef<TSquare>();
    void* out = nullptr;
    ASSERT_EQ(square->QueryInterface(IColored::IID, &out), S_OK);
    EXPECT_EQ(square->RefCount(), 2);
    Ref<IColored> colored = Ref<IColored>::Adopt(static_cast<IColored*>(out));
    EXPECT_EQ(colored->Color(), 7);
    EXPECT_EQ(square->RefCount(), 2);
}

TEST(QueryTest, SubclassCanAnswerExtraIdentifiers) {
    Ref<TTriangle> obj = MakeRef<TTriangle>();
    void* out = nullptr;
    ASSERT_EQ(obj->QueryInterface(kOldShapeIID, &out), S_OK);
    Ref<IShape> old = Ref<IShape>::Adopt(static_cast<IShape*>(out));
    EXPECT_EQ(old->Sides(), 3);
    EXPECT_EQ(obj->RefCount(), 2);
    EXPECT_FALSE(Query<IColored>(obj));
    EXPECT_EQ(obj->RefCount(), 2);
}

TEST(InterfacedObjectTest, ClassNameAndTObjectRoot) {
    Ref<TSquare> square = MakeRef<TSquare>();
    const TObject& obj = *square;
    EXPECT_EQ(obj.ClassName(), "TSquare");
    EXPECT_EQ(MakeRef<TTriangle>()->ClassName(), "TObject");
}

TEST(InterfacedObjectDeathTest, CountingErrorsAbort) {
    // Released more often than referenced.
    EXPECT_DEATH(
        {
            auto* s = new TSquare;
            s->Release();
        },
        "");
    // Destroyed while a reference is still out.
    EXPECT_DEATH(
        {
            auto* s = new TSquare;
            s->AddRef();
            delete s;
        },
        "");
}

}  // namespace
}  // namespace rtl
