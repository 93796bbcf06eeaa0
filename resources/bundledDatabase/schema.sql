-- The web shop's store. Column order matters where rows are read by position.
-- IDs are plain INTEGER PRIMARY KEY columns (no AUTOINCREMENT), so the next
-- ID is always the largest one plus 1.
CREATE TABLE Products (
    Product_Category_Key INTEGER DEFAULT 0,
    Product_ID INTEGER PRIMARY KEY,
    Product_Name TEXT,
    Product_Code TEXT,
    Product_Price TEXT,
    Product_Description TEXT,
    Product_Description_Short TEXT,
    Product_Tax INTEGER DEFAULT 0,
    Product_Discounted_Price TEXT,
    Product_Image_Count INTEGER DEFAULT 0
);
CREATE TABLE Product_Category (
    Product_Category_ID INTEGER PRIMARY KEY,
    Product_Category_Description TEXT,
    Product_Category_Code TEXT,
    Product_Category_Name TEXT,
    Product_Category_Weight INTEGER,
    Product_Category_Extra1 TEXT,
    Product_Category_Extra2 TEXT
);
CREATE TABLE Product_Category_Relationship (
    Product_ID INTEGER,
    Category_ID INTEGER
);
CREATE TABLE Category_Relationship (
    Category_ID INTEGER,
    Parent_Category_ID INTEGER
);
CREATE TABLE Optional_Attributes (
    Attribute_ID INTEGER,
    Attribute_Custom_Label TEXT
);
CREATE TABLE Product_Attribute_Relationship (
    Product_ID INTEGER,
    Product_Attribute_ID INTEGER,
    Product_Attribute_Label TEXT
);
CREATE TABLE Shop_Profile (
    Shop_Last_Upload_Date TEXT,
    Shop_ID INTEGER,
    Shop_Name TEXT,
    Shop_Tagline TEXT,
    Shop_Description TEXT,
    Shop_Refund TEXT,
    Shop_Shipping TEXT,
    Shop_Contact_Email TEXT,
    Shop_Contact_Phone TEXT,
    Shop_Paypal_Email TEXT,
    Shop_Twitter TEXT,
    Shop_Facebook TEXT,
    Shop_YouTube TEXT,
    Shop_Tracking_Code TEXT,
    Shop_Coupon1_Code TEXT,
    Shop_Coupon1_Percentage TEXT,
    homePageTemplateFilePath TEXT,
    productPageTemplateFilePath TEXT,
    categoryPageTemplateFilePath TEXT,
    homePageTemplateImageFilePath TEXT,
    productPageTemplateImageFilePath TEXT,
    categoryPageTemplateImageFilePath TEXT
);
INSERT INTO Shop_Profile VALUES ('', 1, '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '');
