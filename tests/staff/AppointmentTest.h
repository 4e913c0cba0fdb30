#pragma once

#include "StaffDatabase.h"

#include "data/Dates.h"
#include "staff/AppointmentBook.h"
#include "staff/AppointmentGrid.h"
#include "staff/TAppointBaseForm.h"
#include "ui/TPrintPreviewForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <algorithm>
#include <string>

// A window test of the appointment book on a fixed day (Wednesday 15 May 2024, 10:30), with
// builders of members and appointments (each committed) and the mouse on a book's grid.
class AppointmentTest : public StaffDatabase {
protected:
    void SetUp() override
    {
        StaffDatabase::SetUp();
        today = QDate(2024, 5, 15);
        setCurrentTimeForTesting(makeDbDateTime(2024, 5, 15, 10, 30).stamp);
    }
    void TearDown() override
    {
        setCurrentTimeForTesting(-1);
        StaffDatabase::TearDown();
    }

    static dbReference<Employee> addBookEmployee(const char* id, const char* name)
    {
        return addEmployee({ .id = id, .name = name, .appointment = true });
    }

    static dbReference<Member> addMember(const std::string& id, const std::string& chinese,
        const std::string& english = "", const std::string& mobile = "")
    {
        Member member;
        member.id = id.c_str();
        member.chinese = chinese.c_str();
        member.english = english.c_str();
        member.mobile = mobile.c_str();
        const dbReference<Member> ref = insert(member);
        mainDatabase.commit();
        return ref;
    }

    static dbReference<Appointment> addAppointment(dbDateTime when, dbReference<Employee> employee,
        dbReference<Member> member = {}, const char* remark = "")
    {
        Appointment appointment;
        appointment.transDate = when;
        appointment.employee = employee;
        appointment.member = member;
        appointment.remark = remark;
        const dbReference<Appointment> ref = insert(appointment);
        mainDatabase.commit();
        return ref;
    }

    // Removes the appointment as another window would, and commits.
    static void removeAppointment(dbReference<Appointment> ref)
    {
        dbCursor<Appointment> record(dbCursorForUpdate);
        ASSERT_TRUE(record.at(ref));
        record.remove();
        mainDatabase.commit();
    }

    static void storeSetting(const char* from, const char* to, int minute)
    {
        Setting setting;
        ASSERT_TRUE(readSettingTexts({ from, to, QString::number(minute) }, setting));
        dbCursor<Setting> rows(dbCursorForUpdate);
        if (rows.select() > 0)
            rows.removeAllSelected();
        insert(setting);
        mainDatabase.commit();
    }

    // The committed appointment (numbers and references only).
    static Appointment committed(dbReference<Appointment> ref)
    {
        mainDatabase.rollback();
        dbCursor<Appointment> record;
        return record.at(ref) ? *record.get() : Appointment {};
    }

    // Every non-empty cell's shown name, as "slot,column:name".
    static QStringList shownCells(const AppointmentGrid& grid)
    {
        QStringList cells;
        for (int slot = 0; slot < grid.rowCount(); ++slot)
            for (int column = 0; column < grid.columnCount(); ++column)
                if (grid.isOccupied(slot, column))
                    cells
                        << QString("%1,%2:%3").arg(slot).arg(column).arg(cellKeyName(grid.key(slot, column)));
        return cells;
    }

    // A mouse event on the grid's cell area, with the left button held from press to release.
    static void mouse(AppointmentGrid& grid, QEvent::Type type, QPoint at)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, grid.viewport()->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(grid.viewport(), &event);
    }

    static QPoint cellPoint(const AppointmentGrid& grid, int slot, int column)
    {
        return QPoint(grid.columnViewportPosition(column) + grid.columnWidth(column) / 2,
            grid.rowViewportPosition(slot) + grid.rowHeight(slot) / 2);
    }

    static void click(AppointmentGrid& grid, int slot, int column)
    {
        const QPoint at = cellPoint(grid, slot, column);
        mouse(grid, QEvent::MouseButtonPress, at);
        mouse(grid, QEvent::MouseButtonRelease, at);
    }

    // Presses on one cell, moves the mouse to `to` and releases it there.
    static void drag(AppointmentGrid& grid, int slot, int column, QPoint to)
    {
        const QPoint from = cellPoint(grid, slot, column);
        mouse(grid, QEvent::MouseButtonPress, from);
        mouse(grid, QEvent::MouseMove, from + QPoint(QApplication::startDragDistance() + 2, 0));
        mouse(grid, QEvent::MouseMove, to);
        mouse(grid, QEvent::MouseButtonRelease, to);
    }

    // Prints the book (F11) from its print preview into a PDF file of the test's folder; its path.
    QString printToPdf(TAppointBaseForm& book, const QString& name) const
    {
        const QString pdf = folder.file(name);
        auto preview = onNextModal<TPrintPreviewForm>([&pdf](TPrintPreviewForm* form) {
            EXPECT_TRUE(form->gridLines);
            EXPECT_TRUE(form->centreCells);
            form->setPrintOutputFile(pdf);
            form->printButtonClick();
            form->reject();
        });
        book.action("printAction")->trigger();
        EXPECT_TRUE(preview->done);
        return pdf;
    }

    // The heading texts as the grid draws them on screen (the window shown): the corner's titles in
    // the header's text colour, not greyed out, and every slot label centred in its row heading.
    static void expectHeadingsDrawn(AppointmentGrid& grid)
    {
        auto* corner = grid.findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(corner, nullptr);
        const QImage cornerImage = corner->grab().toImage();
        int darkest = 255;
        for (int y = 2; y < cornerImage.height() - 2; ++y)
            for (int x = 2; x < cornerImage.width() - 2; ++x)
                darkest = std::min(darkest, qGray(cornerImage.pixel(x, y)));
        EXPECT_LT(darkest, 60) << "the corner's titles are drawn in the text colour";

        QHeaderView* labels = grid.verticalHeader();
        const QImage labelImage = labels->viewport()->grab().toImage();
        // The rows in full view.
        for (int slot = 0; slot < grid.rowCount(); ++slot) {
            const int top = labels->sectionViewportPosition(slot);
            const int bottom = top + labels->sectionSize(slot);
            if (bottom > labelImage.height())
                break;
            int left = -1, right = -1;
            for (int x = 2; x < labelImage.width() - 2; ++x)
                for (int y = top + 2; y < bottom - 2; ++y)
                    if (qGray(labelImage.pixel(x, y)) < 128) {
                        left = left < 0 ? x : left;
                        right = x;
                        break;
                    }
            ASSERT_GE(left, 0) << "slot " << slot;
            EXPECT_NEAR(left, labelImage.width() - 1 - right, 3) << "slot " << slot << " is centred";
        }
    }

    QDate today;
};

// The book of two employees who take appointments, May (number 1) and Ann (2), and the member
// A001 陳大文 (mobile 91234567).
class TwoEmployeeBook : public AppointmentTest {
protected:
    void SetUp() override
    {
        AppointmentTest::SetUp();
        may = addBookEmployee("1", "May");
        ann = addBookEmployee("2", "Ann");
        chan = addMember("A001", "陳大文", "", "91234567");
    }

    // May and Ann stop taking appointments; committed.
    void noEmployeeTakesAppointments() const
    {
        for (const dbReference<Employee>& each : { may, ann }) {
            dbCursor<Employee> employee(dbCursorForUpdate);
            employee.at(each);
            employee->appointment = false;
            employee.update();
        }
        mainDatabase.commit();
    }

    dbReference<Employee> may, ann;
    dbReference<Member> chan;
};
