#pragma once
// Person: the record of an old-layout record page (values in a comment at
// the top of the page), filled when such a page is read and converted.
#include <QString>

#include <cstdint>

struct Person
{
    QString firstName;
    QString lastName;
    QString chartNumber;
    QString age;
    std::int32_t genderFlag = 0;
    QString phoneNumber;
    QString birthDate;
    QString email;
    QString fileModDate; // never filled by the conversion
};
