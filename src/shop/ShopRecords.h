/*
 * Three plain structs without behaviour describe a shop, a product and a category. They check
 * nothing themselves, so whoever fills or reads them must see to valid values.
 */
#pragma once
// The web shop's records: plain values carried between the store, the
// windows and the page writers.
#include <QString>

struct Shop
{
    int shop_ID = 0;
    QString shop_Name;
    QString shop_Tagline;
    QString shop_Description;
    QString shop_Refund;
    QString shop_Shipping;
    QString shop_Contact_Email;
    QString shop_Contact_Phone;
    QString shop_Paypal_Email;
    QString shop_Twitter;
    QString shop_Facebook;
    QString shop_YouTube;
    QString shop_Tracking_Code;
    QString shop_FTP_last_upload_date;
    QString shop_Coupon_Code;
    QString shop_Coupon_Percentage;
    QString homePageTemplateFilePath;
    QString productPageTemplateFilePath;
    QString categoryPageTemplateFilePath;
    QString homePageTemplateImageFilePath;
    QString productPageTemplateImageFilePath;
    QString categoryPageTemplateImageFilePath;
};

struct ShopProduct
{
    // The initialisers on the numbers matter: without them a default-made record would hold
    // indeterminate values, while a QString starts out null by itself.
    int Product_ID = 0;
    QString Product_Name;
    QString Product_Description;
    QString Product_Description_Short;
    QString Product_Code;
    // Text, not a number, so code that calculates with it has to convert it first.
    QString Product_Price;
    int Category_Key = 0;
    int Product_Tax = 0;
    int Product_Photo_Count = 0;
    QString Product_Discounted_Price;
    // An int and not a bool, so it can carry values other than 0 and 1.
    int Product_Active_Flag = 0;
};

struct ShopCategory
{
    int Product_Category_ID = 0;
    QString Product_Category_Name;
    QString Product_Category_Description;
    QString Product_Category_Code;
    QString Product_List;
    int Product_Category_Weight = 0;
    bool isChecked = false;
};
