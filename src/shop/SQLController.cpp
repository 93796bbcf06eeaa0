/*
 * Keeps the shop's products, categories, their links and the shop profile in one SQLite file. An
 * operation on the store clears m_error and opens a Db of its own, which puts the file in place,
 * checks that the library is loaded, connects, and disconnects when it goes out of scope. Db binds
 * the values, steps the statements and leaves the reason for a failure in its owner's m_error.
 * Writes that belong together share one transaction, and new IDs reach the caller's records only
 * after the commit. Rows are read by column position, so each SELECT and its reader must change
 * together.
 */
#include "shop/SQLController.h"

#include "platform/Bundle.h"
#include "platform/Logging.h"
#include "platform/RuntimeLibrary.h"
#include "shop/ShopFolder.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <variant>

using Value = std::variant<int, QString>;

namespace {

// SQLite is loaded when the shop first opens its store: linked, it would load
// at every start of every edition, and only the shop's store uses it.
#define ZIB_SQLITE_FUNCTIONS(X)                                                                                        \
    X(open_v2) X(close) X(busy_timeout) X(prepare_v2) X(step) X(finalize) X(last_insert_rowid) X(bind_int)             \
    X(bind_text) X(errmsg) X(column_text) X(column_bytes) X(column_int)

// Holds one pointer per name in the list above. decltype takes the type from SQLite's header
// without evaluating the expression, so no SQLite symbol has to be linked.
struct SqliteFunctions
{
// For open_v2 this gives a member named open_v2 with the type of &sqlite3_open_v2, starting as
// null.
#define ZIB_SQLITE_MEMBER(name) decltype(&::sqlite3_##name) name = nullptr;
    ZIB_SQLITE_FUNCTIONS(ZIB_SQLITE_MEMBER)
#undef ZIB_SQLITE_MEMBER
    // Why the library cannot be used; empty once it is loaded.
    QString error;
};

const SqliteFunctions &sqlite()
{
// The list turns into "true && resolve(open_v2) && resolve(close) ...", so the first function that
// cannot be resolved ends the chain and the loader returns false.
#define ZIB_SQLITE_RESOLVE(name) &&RuntimeLibrary::resolve(library, "sqlite3_" #name, &f.name, why)
    return RuntimeLibrary::loadedOnce<SqliteFunctions>(
        SQLController::libraryName(), QStringLiteral("database"),
        [](SqliteFunctions &f, void *library, std::string *why) {
            return true ZIB_SQLITE_FUNCTIONS(ZIB_SQLITE_RESOLVE);
        });
#undef ZIB_SQLITE_RESOLVE
}

} // namespace

QByteArray SQLController::s_libraryName = "libsqlite3.so.0";

void SQLController::setLibraryName(const QByteArray &name)
{
    s_libraryName = name;
}

QByteArray SQLController::libraryName()
{
    return s_libraryName;
}

namespace {
// Both statements take the product first and the category second. relink() and the single-link
// methods pass their values in that order; two swapped integers would still be accepted and link
// the wrong records.
constexpr const char *kAddLink = "INSERT INTO Product_Category_Relationship (Product_ID, Category_ID) VALUES (?, ?)";
constexpr const char *kRemoveLink = "DELETE FROM Product_Category_Relationship WHERE Product_ID=? AND Category_ID=?";
} // namespace

// One open connection for one operation; closed when it goes.
class SQLController::Db
{
public:
    explicit Db(SQLController &owner) : m_owner(owner)
    {
        // Must come before the open: it fills in an empty path and copies the bundled database.
        // Without it the CREATE flag below would make a new file with no tables in it.
        owner.bringOverDB();
        // No SQLite function may be called before this check, as the pointers may be null. m_db
        // stays null on this way out, so ok() is false and the destructor does nothing.
        if (!sqlite().error.isEmpty()) {
            owner.m_error = sqlite().error;
            return;
        }
        // A store the user made read-only stays read-only, whoever runs us.
        const QFileInfo info(owner.databasePath);
        // A missing file reports no permissions at all, so existence is tested first; otherwise it
        // would be taken for a read-only store and could not be created.
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        if (info.exists() && !(info.permissions() & QFileDevice::WriteOwner))
            flags = SQLITE_OPEN_READONLY;
        if (sqlite().open_v2(QFile::encodeName(owner.databasePath).constData(), &m_db, flags, nullptr) != SQLITE_OK) {
            owner.m_error = QStringLiteral("could not open database");
            qCWarning(lcShop) << "could not open database";
            // SQLite usually hands out a handle even when opening fails, and it has to be closed.
            // Setting it to null afterwards makes ok() false and keeps the destructor from closing
            // it twice.
            sqlite().close(m_db);
            m_db = nullptr;
            return;
        }
        // Lets a statement wait up to 3 seconds for another connection's lock before it fails as
        // busy.
        sqlite().busy_timeout(m_db, 3000);
    }
    ~Db()
    {
        if (m_db)
            sqlite().close(m_db);
    }
    bool ok() const { return m_db != nullptr; }

    // Runs a statement without rows; false (with the error kept) on failure.
    bool exec(const char *sql, const QList<Value> &values = {})
    {
        sqlite3_stmt *st = prepare(sql, values);
        if (!st)
            return false;
        // One step runs a statement without rows to its end. Its result is kept, since the
        // statement has to be finalized on both ways out; the connection still holds the error
        // text for fail() after that.
        const int rc = sqlite().step(st);
        sqlite().finalize(st);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            return fail();
        return true;
    }

    // Runs a query and hands every row to `row`.
    template<typename F>
    bool query(const char *sql, const QList<Value> &values, F row)
    {
        sqlite3_stmt *st = prepare(sql, values);
        if (!st)
            return false;
        int rc;
        // The callback must copy what it needs, because the next step invalidates the column data.
        while ((rc = sqlite().step(st)) == SQLITE_ROW)
            row(st);
        sqlite().finalize(st);
        // Any end other than DONE is an error, though rows read before it have already been handed
        // over.
        if (rc != SQLITE_DONE)
            return fail();
        return true;
    }

    // Runs `work` in one transaction: all it does is stored, or nothing is.
    template<typename F>
    bool transaction(F work)
    {
        // IMMEDIATE takes the write lock at the start rather than at the first write. What `work`
        // reads, such as whether a product code is free, therefore cannot be changed by another
        // connection before the commit. If the store is shut, the constructor has already set the
        // error.
        if (!ok() || !exec("BEGIN IMMEDIATE"))
            return false;
        // A COMMIT can fail too, for instance as busy, and leaves the transaction open, so that
        // case is rolled back like a failure in `work`.
        if (!work() || !exec("COMMIT")) {
            rollback();
            return false;
        }
        return true;
    }
    sqlite3_int64 lastRowId() const { return sqlite().last_insert_rowid(m_db); }

    // Every row of a query as `read` makes it; none while the store is shut.
    template <class Row>
    std::optional<QList<Row>> rows(const char *sql, const QList<Value> &values, Row (*read)(sqlite3_stmt *))
    {
        if (!ok())
            return std::nullopt;
        // An absent result means the store did not open. A query that finds nothing gives an empty
        // list, and an error during the query shows in m_error.
        QList<Row> list;
        query(sql, values, [&](sqlite3_stmt *st) { list.append(read(st)); });
        return list;
    }

    // Links the product or category `id` to each of `add` and unlinks it
    // from each of `remove`; stops at the first failure.
    bool relink(int id, bool isProduct, const QList<int> &add, const QList<int> &remove)
    {
        // Puts the product first whichever side `id` is on: with id 7 and other 3, a product gives
        // {7, 3} and a category gives {3, 7}.
        auto pair = [&](int other) { return isProduct ? QList<Value>{id, other} : QList<Value>{other, id}; };
        // After a failure the loops still run on, but the && keeps further statements from being
        // executed, so m_error keeps the first cause.
        bool ok = true;
        for (int other : add)
            ok = ok && exec(kAddLink, pair(other));
        for (int other : remove)
            ok = ok && exec(kRemoveLink, pair(other));
        return ok;
    }

    // Stores one product or category through `write`, which gives a new
    // one its `id`, and its links in one transaction; the record takes the
    // id once all is stored.
    template <typename F>
    static bool saveLinked(SQLController &owner, int &recordID, bool isProduct, const QList<int> &add,
                           const QList<int> &remove, F write)
    {
        owner.m_error.clear();
        Db db(owner);
        // Works on a copy, so a rollback leaves the caller's record with its old ID. `write` runs
        // first and may change the copy, and relink() then uses the new value: a product inserted
        // as row 12 gets links to 12, and recordID becomes 12 after the commit.
        int id = recordID;
        const bool stored = db.transaction([&] { return write(db, id) && db.relink(id, isProduct, add, remove); });
        if (!stored)
            return false;
        recordID = id;
        return true;
    }

    // One statement on a connection of its own.
    static bool execOnce(SQLController &owner, const char *sql, const QList<Value> &values)
    {
        // A single statement is atomic in SQLite by itself, so no explicit transaction is opened
        // here.
        owner.m_error.clear();
        Db db(owner);
        return db.ok() && db.exec(sql, values);
    }

private:
    void rollback()
    {
        // ROLLBACK may fail in its turn, for example when SQLite has already ended the transaction
        // itself, and would then overwrite m_error. The first cause is put back, which also
        // preserves messages that do not come from SQLite, such as a taken product code.
        const QString kept = m_owner.m_error;
        exec("ROLLBACK");
        m_owner.m_error = kept;
    }
    sqlite3_stmt *prepare(const char *sql, const QList<Value> &values)
    {
        sqlite3_stmt *st = nullptr;
        // The -1 makes SQLite read the text up to its terminating zero. A null return tells the
        // caller that m_error is already set.
        if (sqlite().prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK) {
            fail();
            sqlite().finalize(st);
            return nullptr;
        }
        // SQLite numbers its placeholders from 1, so values[0] goes to the first question mark.
        // The list must follow the order of the placeholders in the statement.
        for (int i = 0; i < values.size(); ++i) {
            if (const int *n = std::get_if<int>(&values[i])) {
                sqlite().bind_int(st, i + 1, *n);
            } else {
                const QByteArray utf8 = std::get<QString>(values[i]).toUtf8();
                // TRANSIENT makes SQLite take its own copy, which it needs because utf8 is
                // destroyed at the end of this block, before the statement is stepped. The length
                // is in bytes, not characters.
                sqlite().bind_text(st, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            }
        }
        return st;
    }
    // Returns false so that a caller can report and leave in one statement. The message is copied
    // at once, since SQLite may replace its text at the next call on the connection.
    bool fail()
    {
        m_owner.m_error = QString::fromUtf8(sqlite().errmsg(m_db));
        qCWarning(lcShop) << "shop store:" << m_owner.m_error;
        return false;
    }

    SQLController &m_owner;
    sqlite3 *m_db = nullptr;
};

namespace {

// A NULL column reads as empty text, never as absent.
QString textOrEmpty(sqlite3_stmt *st, int column)
{
    // The text is fetched before its length: column_text may convert the value to UTF-8, and
    // column_bytes then counts the converted form.
    const auto *p = reinterpret_cast<const char *>(sqlite().column_text(st, column));
    return p ? QString::fromUtf8(p, sqlite().column_bytes(st, column)) : QStringLiteral("");
}

// A NULL column gives 0, by SQLite's own conversion.
int integer(sqlite3_stmt *st, int column)
{
    return sqlite().column_int(st, column);
}

ShopCategory categoryRow(sqlite3_stmt *st)
{
    // The positions follow the column order shared by the category queries below. A column added
    // in the middle of one of them would shift the fields without any error.
    ShopCategory c;
    c.Product_Category_ID = integer(st, 0);
    c.Product_Category_Description = textOrEmpty(st, 1);
    c.Product_Category_Code = textOrEmpty(st, 2);
    c.Product_Category_Name = textOrEmpty(st, 3);
    c.Product_Category_Weight = integer(st, 4);
    return c;
}

// Ends before any WHERE or ORDER BY, so callers append their own. The category's product query
// repeats this column order with a table prefix, because productRow() serves both.
constexpr const char *kProductColumns =
    "SELECT Product_ID, Product_Name, Product_Code, Product_Price, Product_Description, Product_Description_Short,"
    " Product_Tax, Product_Discounted_Price, Product_Image_Count, Product_Category_Key FROM Products";

ShopProduct productRow(sqlite3_stmt *st)
{
    // Two fields differ in name from their columns: Product_Image_Count fills Product_Photo_Count,
    // and Product_Category_Key fills Category_Key. The latter is read here but is not among the
    // values written back.
    ShopProduct p;
    p.Product_ID = integer(st, 0);
    p.Product_Name = textOrEmpty(st, 1);
    p.Product_Code = textOrEmpty(st, 2);
    p.Product_Price = textOrEmpty(st, 3);
    p.Product_Description = textOrEmpty(st, 4);
    p.Product_Description_Short = textOrEmpty(st, 5);
    p.Product_Tax = integer(st, 6);
    p.Product_Discounted_Price = textOrEmpty(st, 7);
    p.Product_Photo_Count = integer(st, 8);
    p.Category_Key = integer(st, 9);
    return p;
}

// One value list for both INSERT and UPDATE, so their first eight placeholders must stay in this
// order. It is not the order of the SELECT: the discounted price is fourth here and eighth there.
// The ID is left out, as an insert gets it from SQLite and an update appends it for its WHERE.
QList<Value> productValues(const ShopProduct &p)
{
    return {p.Product_Name, p.Product_Code, p.Product_Price, p.Product_Discounted_Price, p.Product_Description,
            p.Product_Description_Short, p.Product_Photo_Count, p.Product_Tax};
}

constexpr const char *kInsertProduct =
    "INSERT INTO Products (Product_Name, Product_Code, Product_Price, Product_Discounted_Price, Product_Description,"
    " Product_Description_Short, Product_Image_Count, Product_Tax) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
constexpr const char *kUpdateProduct =
    "UPDATE Products SET Product_Name=?, Product_Code=?, Product_Price=?, Product_Discounted_Price=?,"
    " Product_Description=?, Product_Description_Short=?, Product_Image_Count=?, Product_Tax=? WHERE Product_ID=?";

// Profile columns by name; statements name only these fixed texts.
struct ProfileColumn
{
    const char *name;
    const char *update;
};
// A column name cannot be bound as a parameter, so each column gets a complete statement at
// compile time. Shop_Name becomes "UPDATE Shop_Profile SET Shop_Name=? WHERE Shop_ID=1".
#define ZIB_PROFILE_COLUMN(n) {#n, "UPDATE Shop_Profile SET " #n "=? WHERE Shop_ID=1"}
// The list of columns that updateShopProfile() accepts. Shop_ID and Shop_Last_Upload_Date are read
// with the profile but are not listed, so they cannot be set that way.
constexpr ProfileColumn kProfileColumns[] = {
    ZIB_PROFILE_COLUMN(Shop_Name),
    ZIB_PROFILE_COLUMN(Shop_Tagline),
    ZIB_PROFILE_COLUMN(Shop_Description),
    ZIB_PROFILE_COLUMN(Shop_Refund),
    ZIB_PROFILE_COLUMN(Shop_Paypal_Email),
    ZIB_PROFILE_COLUMN(Shop_Contact_Email),
    ZIB_PROFILE_COLUMN(Shop_Contact_Phone),
    ZIB_PROFILE_COLUMN(Shop_Twitter),
    ZIB_PROFILE_COLUMN(Shop_Tracking_Code),
    ZIB_PROFILE_COLUMN(Shop_YouTube),
    ZIB_PROFILE_COLUMN(Shop_Facebook),
    ZIB_PROFILE_COLUMN(Shop_Shipping),
    ZIB_PROFILE_COLUMN(Shop_Coupon1_Code),
    ZIB_PROFILE_COLUMN(Shop_Coupon1_Percentage),
    ZIB_PROFILE_COLUMN(homePageTemplateFilePath),
    ZIB_PROFILE_COLUMN(homePageTemplateImageFilePath),
    ZIB_PROFILE_COLUMN(productPageTemplateFilePath),
    ZIB_PROFILE_COLUMN(productPageTemplateImageFilePath),
    ZIB_PROFILE_COLUMN(categoryPageTemplateFilePath),
    ZIB_PROFILE_COLUMN(categoryPageTemplateImageFilePath),
};
#undef ZIB_PROFILE_COLUMN

// The match is exact, including case. Null means the column may not be updated, and must be tested
// for before the result goes to exec().
const char *profileUpdate(const QString &column)
{
    for (const ProfileColumn &c : kProfileColumns)
        if (column == QLatin1String(c.name))
            return c.update;
    return nullptr;
}

} // namespace

SQLController::SQLController()
{
    databasePath = ShopFolder::databasePath();
}

SQLController::SQLController(const QString &databaseFile)
{
    databasePath = databaseFile;
}

void SQLController::bringOverDB(const QString &)
{
    databaseName = QStringLiteral("db1.sqlite");
    siteFolder = QStringLiteral("");
    // Covers a controller whose path was set empty, so the copy below has a target.
    if (databasePath.isEmpty())
        databasePath = ShopFolder::databasePath();
    // A store already in place is left alone; copying over it would lose the user's shop.
    if (QFileInfo::exists(databasePath))
        return;
    const QString bundled = Bundle::resourcePath() + QStringLiteral("/bundledDatabase/db1.sqlite");
    // QFile::copy carries the permissions of the source over, and a bundled file may well be
    // read-only. Without the owner's write bit, Db would open the new store read-only and every
    // save would fail.
    if (QFile::copy(bundled, databasePath))
        QFile::setPermissions(databasePath, QFile::permissions(databasePath) | QFileDevice::WriteOwner
                                                | QFileDevice::ReadOwner);
    else
        qCWarning(lcShop) << "shop store: no bundled database at" << bundled;
}

// ------------------------------------------------------------ products

std::optional<QList<ShopProduct>> SQLController::queryProducts()
{
    m_error.clear();
    Db db(*this);
    // The ascending order matters to queryforNextProductID(), which takes the last entry as the
    // highest ID. The joined text is a temporary that lives until rows() has returned.
    return db.rows((QByteArray(kProductColumns) + " ORDER BY Product_ID").constData(), {}, productRow);
}

int SQLController::queryforNextProductID()
{
    const auto products = queryProducts();
    // With IDs 1, 2 and 7 the answer is 8; with no products, or a store that cannot be read, it is
    // 1. Nothing is reserved: an insert takes the ID SQLite gives it.
    return products && !products->isEmpty() ? products->last().Product_ID + 1 : 1;
}

std::optional<ShopProduct> SQLController::grabProductByID(int productID)
{
    m_error.clear();
    Db db(*this);
    if (!db.ok())
        return std::nullopt;
    // An ID that is not stored yields a default-made product rather than an absent one; absent
    // means the store could not be opened.
    ShopProduct p;
    db.query((QByteArray(kProductColumns) + " WHERE Product_ID=?").constData(), {productID},
             [&](sqlite3_stmt *st) { p = productRow(st); });
    return p;
}

// False means no product was found, which is also the answer when the store cannot be opened;
// m_error tells the two apart.
bool SQLController::queryforProductCode(const QString &code)
{
    return productWithCode(code).has_value();
}

std::optional<ShopProduct> SQLController::productWithCode(const QString &code)
{
    m_error.clear();
    Db db(*this);
    if (!db.ok())
        return std::nullopt;
    // 0 excludes nobody, since the IDs SQLite assigns here start at 1.
    return codeHolder(db, code, 0);
}

QString SQLController::codeTakenMessage(const ShopProduct &holder)
{
    // Both texts go into a single arg() call, which replaces them in one pass. A code that itself
    // contains "%2" is therefore shown as it is.
    return QStringLiteral("The product code \u201c%1\u201d is already used by the product \u201c%2\u201d.")
        .arg(holder.Product_Code, holder.Product_Name);
}

std::optional<ShopProduct> SQLController::codeHolder(Db &db, const QString &code, int exceptID)
{
    // Exact, as every lookup of a code is (the pages, photo folders and
    // database.php); a code stored with spaces around it by an earlier
    // version is the same code.
    std::optional<ShopProduct> holder;
    // Spaces, tabs and line breaks are trimmed at both ends on both sides of the comparison: "AB1
    // " and "AB1" clash, while "ab1" and "A B1" are codes of their own. Of several holders, the
    // one with the lowest ID is returned. A NULL code equals nothing, so such a row is not found.
    db.query((QByteArray(kProductColumns)
              + " WHERE trim(Product_Code, ' ' || char(9, 10, 11, 12, 13)) = trim(?, ' ' || char(9, 10, 11, 12, 13))"
                " AND Product_ID<>? ORDER BY Product_ID LIMIT 1")
                 .constData(),
             {code, exceptID}, [&](sqlite3_stmt *st) { holder = productRow(st); });
    return holder;
}

// True means the code is free and the save may go on. Call it inside the transaction that writes,
// so that the answer still holds when the row is stored.
bool SQLController::refuseTakenCode(Db &db, const ShopProduct &product, int exceptID)
{
    const auto holder = codeHolder(db, product.Product_Code, exceptID);
    if (holder)
        m_error = codeTakenMessage(*holder);
    return !holder;
}

bool SQLController::addNewProduct(ShopProduct &product)
{
    // Goes through the list version, so one product meets the same code check and transaction as
    // many. The copy keeps the caller's product unchanged on failure.
    QList<ShopProduct> one{product};
    if (!addNewProducts(one))
        return false;
    product.Product_ID = one.first().Product_ID;
    return true;
}

bool SQLController::addNewProducts(QList<ShopProduct> &products)
{
    m_error.clear();
    Db db(*this);
    QList<int> ids;
    const bool stored = db.transaction([&] {
        for (const ShopProduct &p : products) {
            // The check sees rows inserted earlier in this transaction, so duplicates within the
            // list are caught as well: with codes A, B, A the third finds the first, and none of
            // the three is stored.
            if (!refuseTakenCode(db, p, 0) || !db.exec(kInsertProduct, productValues(p)))
                return false;
            // Has to be read before the next insert, which replaces it.
            ids.append(int(db.lastRowId()));
        }
        return true;
    });
    if (!stored)
        return false;
    // ids has one entry per product in list order, because the loop above either stored them all
    // or gave up. The IDs are handed out only now, so a failed call leaves the list as it was.
    for (int i = 0; i < products.size(); ++i)
        products[i].Product_ID = ids[i];
    return true;
}

bool SQLController::updateProduct(const ShopProduct &product)
{
    // The save takes a record it may give an ID, so it gets a copy. The empty lists leave the
    // product's category links as they are.
    ShopProduct p = product;
    return saveProductWithLinks(p, false, {}, {});
}

bool SQLController::saveProductWithLinks(ShopProduct &product, bool isNew, const QList<int> &addCategoryIDs,
                                         const QList<int> &removeCategoryIDs)
{
    return Db::saveLinked(*this, product.Product_ID, true, addCategoryIDs, removeCategoryIDs, [&](Db &db, int &id) {
        // An existing product is excepted from the search; otherwise it would clash with its own
        // stored code at every update.
        if (!refuseTakenCode(db, product, isNew ? 0 : id))
            return false;
        if (isNew) {
            const bool ok = db.exec(kInsertProduct, productValues(product));
            // Sets the ID that relink() uses for the links. After a failed insert the value is
            // meaningless, but the false result keeps it from being used.
            id = int(db.lastRowId());
            return ok;
        }
        QList<Value> values = productValues(product);
        // Fills the ninth placeholder, the one in the WHERE.
        values.append(id);
        return db.exec(kUpdateProduct, values);
    });
}

bool SQLController::deleteProduct(const ShopProduct &product)
{
    m_error.clear();
    qCInfo(lcShop) << "going to delete:" << product.Product_ID;
    Db db(*this);
    // Its links go with it: a later product may get the same ID.
    return db.transaction([&] {
        // Only the ID of the record passed in counts. If one of the three deletes fails, the
        // earlier ones are undone, so a product does not stay behind stripped of its links.
        // Deleting an ID that has no rows succeeds.
        return db.exec("DELETE FROM Product_Category_Relationship WHERE Product_ID=?", {product.Product_ID})
               && db.exec("DELETE FROM Product_Attribute_Relationship WHERE Product_ID=?", {product.Product_ID})
               && db.exec("DELETE FROM Products WHERE Product_ID=?", {product.Product_ID});
    });
}

// ------------------------------------------------------------ categories

// The categories a query lists, counted in the log.
std::optional<QList<ShopCategory>> SQLController::categoriesFrom(const char *sql)
{
    // The statement must select the five columns in the order categoryRow() reads them, and takes
    // no placeholders. A store that did not open is passed on as absent and not counted.
    m_error.clear();
    Db db(*this);
    const auto list = db.rows(sql, {}, categoryRow);
    if (list)
        qCInfo(lcShop) << "query returned" << list->size() << "rows from table";
    return list;
}

std::optional<QList<ShopCategory>> SQLController::queryProductCategories()
{
    // Lists just the categories whose weight is exactly 100. An update of a category does not
    // write the weight, so editing one cannot move it into or out of this list.
    return categoriesFrom("SELECT Product_Category_ID, Product_Category_Description, Product_Category_Code,"
                          " Product_Category_Name, Product_Category_Weight FROM Product_Category"
                          " WHERE Product_Category_Weight=100 ORDER BY Product_Category_ID");
}

std::optional<QList<ShopCategory>> SQLController::queryAllProductCategories()
{
    return categoriesFrom("SELECT Product_Category_ID, Product_Category_Description, Product_Category_Code,"
                          " Product_Category_Name, Product_Category_Weight FROM Product_Category"
                          " ORDER BY Product_Category_ID");
}

int SQLController::queryforNextCategoryID()
{
    // Uses the unfiltered list, because an ID is taken whatever its category's weight: with IDs 1
    // and 2 at weight 100 and ID 9 at another, the answer is 10.
    const auto list = queryAllProductCategories();
    return list && !list->isEmpty() ? list->last().Product_Category_ID + 1 : 1;
}

std::optional<QList<ShopCategory>> SQLController::queryCategoriesAssociatedToProduct(const ShopProduct &product)
{
    m_error.clear();
    Db db(*this);
    // DISTINCT folds repeated links to one category into a single row, and the heaviest category
    // comes first. A link whose category no longer exists is dropped by the join.
    return db.rows("SELECT DISTINCT a2.Product_Category_ID, a2.Product_Category_Description, a2.Product_Category_Code,"
                   " a2.Product_Category_Name, a2.Product_Category_Weight"
                   " FROM Product_Category_Relationship a1, Product_Category a2"
                   " WHERE a1.Product_ID=? AND a1.Category_ID=a2.Product_Category_ID"
                   " ORDER BY a2.Product_Category_Weight DESC",
                   {product.Product_ID}, categoryRow);
}

std::optional<QList<ShopProduct>> SQLController::queryProductsAssociatedToCategory(const ShopCategory &category)
{
    m_error.clear();
    Db db(*this);
    // productRow() reads this too, so the columns must match kProductColumns one by one. No order
    // is requested, so callers should not rely on one.
    return db.rows("SELECT a2.Product_ID, a2.Product_Name, a2.Product_Code, a2.Product_Price, a2.Product_Description,"
                   " a2.Product_Description_Short, a2.Product_Tax, a2.Product_Discounted_Price, a2.Product_Image_Count,"
                   " a2.Product_Category_Key FROM Product_Category_Relationship a1, Products a2"
                   " WHERE a1.Product_ID=a2.Product_ID AND a1.Category_ID=?",
                   {category.Product_Category_ID}, productRow);
}

bool SQLController::addNewProductCategory(ShopCategory &category)
{
    return saveCategoryWithLinks(category, true, {}, {});
}

bool SQLController::updateCategory(const ShopCategory &category)
{
    // As with products, the save works on a copy, and the empty lists leave the links alone.
    ShopCategory c = category;
    return saveCategoryWithLinks(c, false, {}, {});
}

bool SQLController::saveCategoryWithLinks(ShopCategory &category, bool isNew, const QList<int> &addProductIDs,
                                          const QList<int> &removeProductIDs)
{
    // The false says that the ID is a category's, so relink() puts it second in each pair. Unlike
    // a product's, a category's code is not checked for other holders.
    return Db::saveLinked(*this, category.Product_Category_ID, false, addProductIDs, removeProductIDs,
                          [&](Db &db, int &id) {
        if (isNew) {
            // NULL for the ID makes SQLite pick the next one, which is read back below for the
            // links and the caller. The weight is stored here and is not part of the update.
            const bool ok = db.exec("INSERT INTO Product_Category (Product_Category_ID, Product_Category_Description,"
                                    " Product_Category_Code, Product_Category_Name, Product_Category_Weight)"
                                    " VALUES (NULL, ?, ?, ?, ?)",
                                    {category.Product_Category_Description, category.Product_Category_Code,
                                     category.Product_Category_Name, category.Product_Category_Weight});
            id = int(db.lastRowId());
            return ok;
        }
        // The values begin with the name, whereas the INSERT above begins with the description;
        // the two lists cannot be exchanged.
        return db.exec("UPDATE Product_Category SET Product_Category_Name=?, Product_Category_Description=?,"
                       " Product_Category_Code=? WHERE Product_Category_ID=?",
                       {category.Product_Category_Name, category.Product_Category_Description,
                        category.Product_Category_Code, id});
    });
}

bool SQLController::deleteCategory(const ShopCategory &category)
{
    m_error.clear();
    Db db(*this);
    return db.transaction([&] {
        // The products themselves stay; they just lose this link. Both deletes stand or fall
        // together, so no link is left pointing at an ID that a later category might receive.
        return db.exec("DELETE FROM Product_Category WHERE Product_Category_ID=?", {category.Product_Category_ID})
               && db.exec("DELETE FROM Product_Category_Relationship WHERE Category_ID=?",
                          {category.Product_Category_ID});
    });
}

bool SQLController::deleteAllProductRelationshipAssociatedToCategory(const ShopCategory &category)
{
    // Removes links only: the category and its products remain stored.
    return Db::execOnce(*this, "DELETE FROM Product_Category_Relationship WHERE Category_ID=?",
                        {category.Product_Category_ID});
}

bool SQLController::addNewProductCategoryRelationship(const ShopProduct &product, const ShopCategory &category)
{
    return Db::execOnce(*this, kAddLink, {product.Product_ID, category.Product_Category_ID});
}

bool SQLController::deleteCategoryProductRelationship(const ShopCategory &category, const ShopProduct &product)
{
    // The parameters come category first, but the statement wants the product first, so the values
    // are turned round here.
    return Db::execOnce(*this, kRemoveLink, {product.Product_ID, category.Product_Category_ID});
}

// ------------------------------------------------------------ profile

const QStringList &SQLController::profileColumns()
{
    // Built on the first call and kept, so the returned reference stays valid. The names come from
    // the same table that updateShopProfile() checks against, so the two cannot drift apart.
    static const QStringList names = [] {
        QStringList n;
        for (const ProfileColumn &c : kProfileColumns)
            n << QLatin1String(c.name);
        return n;
    }();
    return names;
}

std::optional<Shop> SQLController::queryShopProfile()
{
    m_error.clear();
    Db db(*this);
    if (!db.ok())
        return std::nullopt;
    // If there is no row with Shop_ID 1, the profile comes back as default-made, not as absent.
    Shop s;
    db.query("SELECT Shop_Last_Upload_Date, Shop_ID, Shop_Name, Shop_Tagline, Shop_Description, Shop_Refund,"
             " Shop_Shipping, Shop_Contact_Email, Shop_Contact_Phone, Shop_Paypal_Email, Shop_Twitter, Shop_Facebook,"
             " Shop_YouTube, Shop_Tracking_Code, Shop_Coupon1_Code, Shop_Coupon1_Percentage,"
             " homePageTemplateFilePath, productPageTemplateFilePath, categoryPageTemplateFilePath,"
             " homePageTemplateImageFilePath, productPageTemplateImageFilePath, categoryPageTemplateImageFilePath"
             " FROM Shop_Profile WHERE Shop_ID=1",
             {}, [&](sqlite3_stmt *st) {
                 s.shop_FTP_last_upload_date = textOrEmpty(st, 0);
                 s.shop_ID = integer(st, 1);
                 // The pointers stand in the order of the SELECT from its third column on:
                 // fields[0], the name, is column 2, and fields[19], the category page's image, is
                 // column 21. A new column needs a place in both lists and a higher loop bound.
                 QString *fields[] = {&s.shop_Name, &s.shop_Tagline, &s.shop_Description, &s.shop_Refund,
                                      &s.shop_Shipping, &s.shop_Contact_Email, &s.shop_Contact_Phone,
                                      &s.shop_Paypal_Email, &s.shop_Twitter, &s.shop_Facebook, &s.shop_YouTube,
                                      &s.shop_Tracking_Code, &s.shop_Coupon_Code, &s.shop_Coupon_Percentage,
                                      &s.homePageTemplateFilePath, &s.productPageTemplateFilePath,
                                      &s.categoryPageTemplateFilePath, &s.homePageTemplateImageFilePath,
                                      &s.productPageTemplateImageFilePath, &s.categoryPageTemplateImageFilePath};
                 for (int i = 0; i < 20; ++i)
                     *fields[i] = textOrEmpty(st, i + 2);
             });
    return s;
}

bool SQLController::updateShopProfile(const QString &column, const QString &value)
{
    return updateShopProfile(QList<QPair<QString, QString>>{{column, value}});
}

bool SQLController::updateShopProfile(const QList<QPair<QString, QString>> &values)
{
    m_error.clear();
    // Every name is checked before the store is opened, so one unknown column means that none of
    // the values is written.
    for (const auto &v : values)
        if (!profileUpdate(v.first)) {
            m_error = QStringLiteral("not a column of the shop profile: %1").arg(v.first);
            qCWarning(lcShop) << "Error while updating." << m_error;
            return false;
        }
    Db db(*this);
    return db.transaction([&] {
        // The lookup cannot give null here after the check above. Should a column be listed twice,
        // the later value stands; an empty list commits an empty transaction and counts as a
        // success.
        for (const auto &v : values)
            if (!db.exec(profileUpdate(v.first), {v.second})) {
                qCWarning(lcShop) << "Error while updating." << m_error;
                return false;
            }
        return true;
    });
}
